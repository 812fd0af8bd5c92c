// A byte string that copies share instead of duplicating: an entry's bytes
// can reach a gigabyte, and the current-entry state takes them from the row
// on every selection. Assigning new contents never changes what other copies
// hold.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

class SharedBytes {
public:
    SharedBytes() = default;
    SharedBytes(std::string bytes);  // NOLINT: taken over without copying

    SharedBytes& operator=(std::string bytes);

    const std::string& str() const;
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }

    bool empty() const { return str().empty(); }
    std::size_t size() const { return str().size(); }
    const char* data() const { return str().data(); }
    std::size_t find(std::string_view what, std::size_t from = 0) const { return str().find(what, from); }
    std::size_t rfind(std::string_view what, std::size_t from = std::string::npos) const {
        return str().rfind(what, from);
    }
    void clear() { mBytes.reset(); }

    friend bool operator==(const SharedBytes& a, std::string_view b) { return a.str() == b; }
    friend std::ostream& operator<<(std::ostream& out, const SharedBytes& bytes);

private:
    std::shared_ptr<const std::string> mBytes;
};
