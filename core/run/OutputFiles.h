// The safety of the output files of a run.
//
// Whole files or none: every output file is written under a temporary name
// in its own folder (".NAME.tmp.PID") and renamed onto its final name only
// once complete and closed, so that no file under a final name is ever cut
// short.  The temporary names in use are kept in a fixed-size table that the
// signal handlers and the fatal exits empty (unlink only: async-signal-safe).
//
// Never over the input: every output name is compared with the input by
// device and inode before anything is written.
//
// One run per output base name: a run holds an exclusive advisory lock
// (flock) on "<base>.lock" beside its outputs; the kernel releases it when
// the process ends in any way.  A lock file the run created is removed as
// the run ends (with the temporary files); one that stood before the run
// stays.  Under the lock, the temporary files an earlier run of the name
// left (killed by SIGKILL) are removed.
//
// A file named by the user beside the outputs (the JSON report) is never
// destroyed: only a regular file, or a name under which nothing stands yet,
// is replaced by rename; a device or a FIFO is written in place; a folder
// or anything else is refused (WriteTarget).
#ifndef vantrel_core_OutputFiles_h
#define vantrel_core_OutputFiles_h

#include <functional>
#include <string>
#include <vector>

namespace Minisat {

// ".NAME.tmp.PID" in the folder of `finalName`.
std::string temporaryNameOf(const std::string& finalName);

// Creates (or truncates) the temporary file of `finalName` and records it in
// the table; `tempName` receives its name.  Returns the descriptor, or -1
// with errno set.
int createTemporary(const std::string& finalName, std::string& tempName);

// Records / forgets a temporary name (at most maxTemporaries at once; a name
// beyond the table, or longer than its slots, is simply not removed by the
// handlers).
constexpr int maxTemporaries = 8;
void recordTemporary(const std::string& tempName);
void forgetTemporary(const std::string& tempName);

// Renames the complete, closed temporary file onto its final name and
// forgets it.  A failed rename ends the process (status 1, one line naming
// the final file).
void commitTemporary(const std::string& tempName, const std::string& finalName);

// Removes every recorded temporary file.  Async-signal-safe: for the signal
// handlers; also run at exit, so that a fatal exit leaves none behind.
void removeTemporaries();

// The private folder of a library call (one at a time), for the handlers of
// a signal that ends the process: removeTemporaryFolder empties it (its
// files and folders, a few levels deep) and removes it.  Async-signal-safe:
// unlinkat, rmdir and the raw directory reads only.
void recordTemporaryFolder(const std::string& folder);
void forgetTemporaryFolder();
void removeTemporaryFolder();

// Handlers for the split mode, which starts no solver: SIGINT and the ending
// signals (utils/EndingSignals.h) remove the temporary files, then end the
// process by the signal as they would by default.
void installTemporaryCleanup();

// A file written whole or not at all: created under its temporary name,
// written through `fd`, and renamed onto `finalName` by commit() once closed.
// A failure on the way ends the process, and the exit removes the temporary
// file.  A final name that is no regular file (a device such as /dev/null,
// a pipe) is never replaced: it is written directly.
struct WholeFile {
    WholeFile() = default;
    // Opens, or ends the process (status 1, "ERROR! Could not open file").
    explicit WholeFile(const std::string& finalName);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;
    // False, with errno set, when the file cannot be created: a folder
    // stands under the final name (EISDIR), the final file is read-only
    // (EACCES), the folder cannot be written.
    bool open(const std::string& finalName);
    // Closes the file and renames it onto its final name (status 1 on failure).
    void commit();

    int fd = -1;
    bool direct = false;  // written under its final name (no regular file)
    std::string finalName, tempName;
};

// How a text goes to a file named by the user, decided from what stands
// under the name: a regular file is replaced by rename (through a symbolic
// link: its target), a name under which nothing stands is created so; the
// file standard output or standard error goes to is written through that
// descriptor, after what they hold; a character device or a FIFO is opened
// and written in place; a folder, a block device or a socket is refused.
struct WriteTarget {
    enum class Kind { Undecided, Replace, InPlace, Stream, Refused };
    Kind kind = Kind::Undecided;
    std::string path;          // Replace: the name renamed onto; InPlace: the name opened
    int fd = -1;               // Stream: 1 or 2
    const char* refusal = "";  // Refused: what stands there, "a directory" ...
};
WriteTarget writeTargetOf(const std::string& name);
// Writes `text` whole to `target`; false, with errno set, when it could not
// (EISDIR or EINVAL for a refused one).  A FIFO without a reader waits for
// one.
bool writeWhole(const WriteTarget& target, const std::string& text);
// The same for what `write` writes to the descriptor it is given (true when
// all of it was written, else false with errno set).
bool writeWhole(const WriteTarget& target, const std::function<bool(int)>& write);

// Whether two names are one file: both exist and are the same file, or
// they name the same entry of the same folder (whether it exists or not).
bool sameFileName(const std::string& a, const std::string& b);

// Removes what an earlier run left under an output name: a regular file,
// or a symbolic link to one (the link goes).  A device, a FIFO or a folder
// stays.
void removeStaleFile(const std::string& name);

// Refuses (status 1, one line naming both, nothing written) an output that
// is the input file: same device and inode.  Outputs that do not exist yet
// cannot be the input.
void refuseInputAsOutput(const char* input, const std::vector<std::string>& outputs);
// Whether both names exist and are one file (same device and inode).
bool sameExistingFile(const char* a, const std::string& b);
// The same for an output that is an open descriptor (standard output).
void refuseInputAsDescriptor(const char* input, int fd, const char* outputName);

// Takes the exclusive lock of the output base name `base` ("<base>.lock"),
// kept until the process ends; the lock file is removed at the end only when
// this run created it.  Another run holding it: one line "c ERROR!
// Another run is writing <base>: <base>.lock is locked", status 1, nothing
// touched.  A lock file that cannot be created (no such folder, no write
// permission) is no lock to take: the outputs cannot be created there
// either, and their writer reports it.
void lockOutputBase(const std::string& base);

// Under the lock of `base`: removes the temporary files of its outputs that
// an earlier run left, ".<name>.tmp.PID" for the name of each output
// ("<base>.wcnf", ".opt", ".cnf", ".cnfs"), in the folder of `base`.
void removeLeftTemporaries(const std::string& base);

}  // namespace Minisat

#endif
