/*
 * Finds a name not yet taken in a folder. It tries the plain name first, then adds " (n)" before
 * the extension for n from 2 up to kMaxNumber. Through nextNumber, a batch of exports can carry on
 * from the last number used instead of testing from 2 again.
 */
#include "entrylist/ExportNaming.h"

#include <algorithm>

namespace ExportNaming {

std::string NumberedName(std::string_view name, int n) {
    const std::size_t dot = name.rfind('.');
    // A leading dot does not start an extension, so ".hidden" gives ".hidden (2)". "icon.png" with
    // 2 gives "icon (2).png", and "a.tar.gz" gives "a.tar (2).gz".
    const bool hasExt = dot != std::string_view::npos && dot > 0;
    const std::string_view base = hasExt ? name.substr(0, dot) : name;
    const std::string_view ext = hasExt ? name.substr(dot) : std::string_view();
    std::string out(base);
    out += " (" + std::to_string(n) + ")";
    out += ext;
    return out;
}

FolderItemPtr FreeChild(const FolderItem& folder, std::string_view name, Status* status, int* nextNumber) {
    auto set = [status](Status s) {
        if (status) *status = s;
    };
    FolderItemPtr child = folder.Child(name);
    if (!child) {
        set(Status::UnsafeName);
        return nullptr;
    }
    // Numbering never starts below 2, even when nextNumber holds 0.
    int n = std::max(2, nextNumber ? *nextNumber : 2);
    for (; child->Exists(); ++n) {
        if (n > kMaxNumber) {
            if (nextNumber) *nextNumber = n;
            set(Status::NoFreeName);
            return nullptr;
        }
        child = folder.Child(NumberedName(name, n));
        if (!child) {
            set(Status::UnsafeName);
            return nullptr;
        }
    }
    // Example: if "icon.png" and "icon (2).png" exist, "icon (3).png" is returned and n ends at 4,
    // the next number to try.
    if (nextNumber) *nextNumber = n;
    set(Status::Ok);
    return child;
}

}  // namespace ExportNaming
