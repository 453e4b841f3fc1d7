// Buffered, checked output of DIMACS text.  Integers are formatted by hand
// into a large buffer that goes out in one write(2) per fill; every write and
// the final close are checked, and a failure ends the process with one line
// naming the file (status 1): a truncated file is never reported as success.
#ifndef vantrel_utils_Writer_h
#define vantrel_utils_Writer_h

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Minisat {

class Writer {
   public:
    static constexpr size_t bufferSize = 1 << 22;

    // Creates or truncates `path`; ends the process with status 1 when it
    // cannot be created ("ERROR! Could not open file: %s").
    explicit Writer(const std::string& path);
    // Writes to an already open descriptor (standard output), not closed.
    Writer(int fd, const std::string& name);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // "%d " / "%lld " of the value: the decimal digits, then one space.
    void putIntSpace(int64_t v) {
        if (fill + 24 > bufferSize) flush();
        fill += formatInt(buf.data() + fill, v);
        buf[fill++] = ' ';
    }
    void putInt(int64_t v) {
        if (fill + 24 > bufferSize) flush();
        fill += formatInt(buf.data() + fill, v);
    }
    void putChar(char c) {
        if (fill + 1 > bufferSize) flush();
        buf[fill++] = c;
    }
    void putStr(const char* s);
    void putBytes(const char* s, size_t n);

    // Writes what is buffered and closes the file; ends the process with
    // status 1 on any failure.
    void close();

    // Decimal text of v at `out` (no terminator); returns its length.
    static size_t formatInt(char* out, int64_t v);

   private:
    void flush();
    [[noreturn]] void failed(const char* what);

    int fd = -1;
    bool ownsFd = true;
    std::string name;
    std::vector<char> buf;
    size_t fill = 0;
};

}  // namespace Minisat

#endif
