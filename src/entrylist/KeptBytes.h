// The bytes or the text kept for the entry decoded last (the list's
// mFixRawData). It either holds a text of its own or refers to bytes that a
// row holds: an entry's bytes can be hundreds of megabytes, and showing or
// exporting them must not copy them. Referred bytes must outlive the
// reference; the list drops it before its rows go.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

class KeptBytes {
public:
    KeptBytes() = default;
    // A copy refers to the same bytes, or copies an own text.
    KeptBytes(const KeptBytes& other) = default;
    KeptBytes& operator=(const KeptBytes& other) = default;
    KeptBytes& operator=(std::string own);
    KeptBytes& operator=(const char* own) { return *this = std::string(own); }

    // Refers to bytes held elsewhere, without copying them.
    void Refer(const std::string& bytes);
    void clear();

    const std::string& str() const { return mRef ? *mRef : mOwn; }
    operator const std::string&() const { return str(); }
    bool empty() const { return str().empty(); }
    std::size_t size() const { return str().size(); }
    const char* data() const { return str().data(); }
    std::size_t find(std::string_view what, std::size_t pos = 0) const { return str().find(what, pos); }

    friend bool operator==(const KeptBytes& a, std::string_view b) { return std::string_view(a.str()) == b; }
    friend bool operator==(const KeptBytes& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const KeptBytes& a, const char* b) { return std::string_view(a.str()) == b; }

private:
    std::string mOwn;
    const std::string* mRef = nullptr;
};

std::ostream& operator<<(std::ostream& out, const KeptBytes& kept);
