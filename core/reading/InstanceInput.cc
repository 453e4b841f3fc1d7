// Reading an instance in either format.  A DIMACS instance streams through
// the buffered reader; a profile, written by hand and small, is read whole
// into memory first, since its formulas may run over several lines.
#include "core/reading/InstanceInput.h"

#include <cstring>
#include <string>

#include "core/reading/Profile.h"
#include "utils/Fatal.h"

namespace Minisat {

static bool endsWith(const std::string& s, const char* tail) {
    size_t n = strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

InputFormat inputFormatOf(const char* path, const char* word) {
    if (word != nullptr) return strcmp(word, "profile") == 0 ? InputFormat::Profile : InputFormat::Dimacs;
    std::string name(path);
    return endsWith(name, ".profile") || endsWith(name, ".profile.gz") ? InputFormat::Profile : InputFormat::Dimacs;
}

// The whole content of a plain or gzipped file; a gzip stream that is
// corrupt or cut short is refused, as the DIMACS reader refuses it.
static std::string readWhole(const char* path) {
    gzFile in = openInput(path);
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        int n = gzread(in, buffer, sizeof buffer);
        int code = 0;
        const char* why = n <= 0 ? gzerror(in, &code) : "";
        if (n < 0 || (n == 0 && code == Z_BUF_ERROR))
            fatal(stderr, ExitStatus::BadInput, "ERROR! Could not read the input: %s\n", why);
        if (n == 0) break;
        text.append(buffer, (size_t)n);
    }
    gzclose(in);
    return text;
}

void readInstance(const char* path, InputFormat format, std::vector<ClauseSet>& src, std::vector<int>& wSrc,
                  std::vector<int>& wVar, InstanceNotes& notes) {
    src.clear();
    wSrc.clear();
    wVar.clear();
    notes = InstanceNotes();
    if (format == InputFormat::Dimacs) {
        gzFile in = openInput(path);
        parse_SOURCES(in, src, wSrc, wVar, &notes);
        gzclose(in);
        return;
    }
    std::string text = readWhole(path);
    try {
        parse_PROFILE(text, src, wSrc, wVar, notes);
    } catch (const ProfileError& e) {
        fatal(stderr, ExitStatus::BadInput, "%s:%d:%d: %s\n", path, e.line, e.column, e.what());
    }
}

}  // namespace Minisat
