#include "entrylist/ExportNaming.h"

namespace ExportNaming {

std::string NumberedName(std::string_view name, int n) {
    const std::size_t dot = name.rfind('.');
    const bool hasExt = dot != std::string_view::npos && dot > 0;
    const std::string_view base = hasExt ? name.substr(0, dot) : name;
    const std::string_view ext = hasExt ? name.substr(dot) : std::string_view();
    std::string out(base);
    out += " (" + std::to_string(n) + ")";
    out += ext;
    return out;
}

FolderItemPtr FreeChild(const FolderItem& folder, std::string_view name, Status* status) {
    auto set = [status](Status s) {
        if (status) *status = s;
    };
    FolderItemPtr child = folder.Child(name);
    if (!child) {
        set(Status::UnsafeName);
        return nullptr;
    }
    for (int n = 2; child->Exists(); ++n) {
        if (n > kMaxNumber) {
            set(Status::NoFreeName);
            return nullptr;
        }
        child = folder.Child(NumberedName(name, n));
        if (!child) {
            set(Status::UnsafeName);
            return nullptr;
        }
    }
    set(Status::Ok);
    return child;
}

}  // namespace ExportNaming
