/*
 * Fills the metadata fields of one package. The constructor derives a name and version from the
 * file name; SetInfo then sends the plist bytes, by their first bytes, to the XML reader or the
 * binary plist reader, and both paths end in SetPlistItem, which maps known keys, case ignored, to
 * fields. For binary plists SetBplistItem first gathers the top-level leaf keys, so the
 * depth-first walk lets nested leaves set only keys the top level does not hold as leaves.
 */
#include "package/ipaInfoClass.h"

#include "package/ipaInfoClassXml.h"
#include "plist/BplistClass.h"
#include "plist/BplistValue.h"

namespace {

// Only ASCII letters are lowered; other bytes, including UTF-8 sequences, pass unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

// Position of needle in text, ASCII letters compared without regard to case.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0) {
    if (needle.size() > text.size()) return std::string_view::npos;
    // Each position compares a needle-sized slice with SameKey, so the search costs about text
    // length times needle length.
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i)
        if (BplistBaseClass::SameKey(text.substr(i, needle.size()), needle)) return i;
    return std::string_view::npos;
}

std::string WithoutFirstIpa(std::string_view s) {
    std::string out(s);
    // Only the first occurrence goes, wherever it is: "My.ipa App.ipa" becomes "My App.ipa".
    const std::size_t at = FindNoCase(out, ".ipa");
    if (at != std::string::npos) out.erase(at, 4);
    return out;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

ipaInfoClass::ipaInfoClass(FolderItemPtr file) : mFile(std::move(file)) {
    if (!mFile) return;
    mFileName = mFile->Name();
    // static_cast keeps only the low 32 bits of the length.
    mFileSize = static_cast<std::uint32_t>(mFile->Length());
    mAppName = WithoutFirstIpa(mFileName);

    // The version word is the last blank-separated field of the name.
    const std::size_t lastBlank = mFileName.rfind(' ');
    // A name without a blank gets no version.
    if (lastBlank == std::string::npos) return;
    const std::string word = WithoutFirstIpa(std::string_view(mFileName).substr(lastBlank + 1));
    std::string digits;
    for (char c : word)
        if (c != '.') digits += c;
    // Example: "App 1.2.3.ipa" gives word "1.2.3", digits "123", version "v1.2.3"; "App beta.ipa"
    // gives none, and so does "App ..ipa", whose digits are empty.
    if (AllDigits(digits) && !word.empty()) mVersion = "v" + word;
}

void ipaInfoClass::SetInfo(const std::string& data) {
    // The counter rises on every call, even when the bytes match neither form.
    ++mReaded;
    // The prefix test goes through SameKey, so letter case in the prefix is ignored here as well.
    if (data.size() >= 14 && BplistBaseClass::SameKey(std::string_view(data).substr(0, 14), "<?xml version="))
        SetXml(data);
    else if (data.size() >= 6 && BplistBaseClass::SameKey(std::string_view(data).substr(0, 6), "bplist"))
        SetBplist(data);
}

void ipaInfoClass::SetXml(const std::string& data) {
    for (const auto& [key, value] : ipaInfoClassXml::Read(data)) SetPlistItem(key, value);
}

void ipaInfoClass::SetBplist(const std::string& data) {
    BplistClass reader(data);
    SetBplistItem(reader.mItem);  // whatever the reader built, whatever its error code
}

void ipaInfoClass::SetBplistItem(const BplistItemArray& items) {
    // The top level is the root dictionary's entries: the children of the
    // reader's single keyless root node, or the given list itself.
    const BplistItemArray* top = &items;
    // Indexes run from 1 to LastIndex, so LastIndex() == 1 means exactly one item.
    if (items.LastIndex() == 1 && items[1] && items[1]->mKey.IsNothing() && items[1]->mItem.HasChildren())
        top = &items[1]->mItem;
    std::set<std::string> topKeys;
    for (int i = 1; i <= top->LastIndex(); ++i)
        if ((*top)[i] && !(*top)[i]->mItem.HasChildren()) topKeys.insert(LowerAscii((*top)[i]->mKey.Text()));
    WalkBplist(*top, true, topKeys);
}

void ipaInfoClass::WalkBplist(const BplistItemArray& items, bool topLevel, const std::set<std::string>& topKeys) {
    for (int i = 1; i <= items.LastIndex(); ++i) {
        const BplistItemPtr& item = items[i];
        if (!item) continue;
        if (item->mItem.HasChildren()) {
            // Containers are descended in place, so nested leaves are offered in the order met,
            // and a later one of the same key overwrites an earlier one.
            WalkBplist(item->mItem, false, topKeys);
            continue;
        }
        const std::string key = item->mKey.Text();
        // Example: with top-level "genre" = "Games", a nested "Genre" = "Other" is skipped,
        // because both lowercase to "genre".
        if (!topLevel && topKeys.count(LowerAscii(key))) continue;
        SetPlistItem(key, item->mValue.Text());
    }
}

std::uint32_t ipaInfoClass::NumberValue(std::string_view text) {
    const double d = BplistValue::LeadingNumber(text);
    // Written as !(d > 0) so NaN falls here along with zero and negatives.
    if (!(d > 0)) return 0;
    // Values at or above UINT32_MAX saturate instead of being cast out of range.
    if (d >= 4294967295.0) return UINT32_MAX;
    return static_cast<std::uint32_t>(d);
}

void ipaInfoClass::SetPlistItem(std::string_view key, const std::string& value) {
    auto is = [&](std::string_view name) { return BplistBaseClass::SameKey(key, name); };
    if (is("appleId")) mAppleID = value;
    else if (is("artistName")) mArtistName = value;
    else if (is("itemId")) mAppID = NumberValue(value);
    else if (is("itemName")) mAppName = value;
    else if (is("buyParams")) mBuyParams = value;
    else if (is("copyright")) mCopyright = value;
    else if (is("genre")) mGenre = value;
    else if (is("genreId")) mGenreId = NumberValue(value);
    else if (is("price")) mPrice = NumberValue(value);
    else if (is("priceDisplay")) mPriceDisplay = value;
    else if (is("purchaseDate")) mPurchaseDate = value;
    else if (is("releaseDate")) mReleaseDate = value;
    else if (is("softwareIconNeedsShine")) mSoftwareIconNeedsShine = value;
    else if (is("url")) {
        mURL = value;
        // The text between the first "/WebObjects/" and the next one (or the end).
        constexpr std::string_view kMark = "/WebObjects/";
        std::string part;
        const std::size_t first = FindNoCase(value, kMark);
        if (first != std::string::npos) {
            const std::size_t start = first + kMark.size();
            const std::size_t next = FindNoCase(value, kMark, start);
            part = value.substr(start, next == std::string::npos ? std::string::npos : next - start);
        }
        mStoreURL = std::string(kStoreURLPrefix) + part;
    } else if (is("softwareIcon57x57URL")) mSoftware57x57URL = value;
    else if (is("softwareVersionBundleId")) mSoftwareVersionBundleId = value;
}
