// Store metadata of one opened package: what its file name and size tell,
// and what its "iTunesMetadata.plist" (XML or binary) says.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/FolderItem.h"
#include "platform/Picture.h"
#include "plist/BplistItemArray.h"

class ipaInfoClass {
public:
    // The store's web front; mStoreURL is this plus the part of "url" after
    // its first "/WebObjects/".
    static constexpr std::string_view kStoreURLPrefix = "https://itunes.apple.com/WebObjects/";

    // Fills mFile, mFileName, mFileSize, mAppName and mVersion from the package file.
    explicit ipaInfoClass(FolderItemPtr file);

    // The whole bytes of an "iTunesMetadata.plist": XML (begins "<?xml version=")
    // or binary (begins "bplist"); anything else stores nothing.
    void SetInfo(const std::string& data);
    void SetBplist(const std::string& data);
    // Stores value under the field for key (letter case ignored); other keys are ignored.
    void SetPlistItem(std::string_view key, const std::string& value);
    // Offers every leaf of the tree to SetPlistItem, depth first. A key met
    // inside a nested container does not replace a top-level value of the
    // same key; it fills the field only when the top level lacks the key.
    void SetBplistItem(const BplistItemArray& items);

    std::int32_t mReaded = 0;
    PicturePtr mArtwork;
    std::string mArtistName;
    std::string mBuyParams;
    std::string mCopyright;
    std::string mGenre;
    std::string mAppName;
    std::uint32_t mPrice = 0;
    std::string mPriceDisplay;
    std::string mPurchaseDate;
    std::string mReleaseDate = "\xE2\x80\x9C";  // U+201C until a "releaseDate" arrives
    std::string mSoftwareVersionBundleId;
    std::string mURL;
    std::string mStoreURL;
    std::uint32_t mAppID = 0;
    std::uint32_t mFileSize = 0;
    std::uint32_t mGenreId = 0;
    std::string mVersion;
    std::string mSoftwareIconNeedsShine;
    std::string mSoftware57x57URL;
    std::string mAppleID;
    FolderItemPtr mFile;
    std::string mFileName;

    // A decimal number read from the start of text (sign, digits, fraction,
    // exponent); 0 when it begins with none or is negative, the largest
    // UInt32 when it is larger; the fraction is dropped.
    static std::uint32_t NumberValue(std::string_view text);

private:
    void SetXml(const std::string& data);
    void WalkBplist(const BplistItemArray& items, bool topLevel, const std::set<std::string>& topKeys);
};
