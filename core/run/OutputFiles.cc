// Temporary files, the targets a text is written to, the input check, and
// the lock of an output base name.
#include "core/run/OutputFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "utils/EndingSignals.h"
#include "utils/Fatal.h"
#include "utils/Writer.h"

namespace Minisat {

// ---------------------------------------------------------------------------
// The table of temporary names

static constexpr size_t maxTemporaryPath = 4096;
// Slots are static rather than on the heap because a signal handler walks them, and it may
// interrupt an allocation. A slot's text counts only while its entry in temporaryUsed is 1.
static char temporaries[maxTemporaries][maxTemporaryPath];
static volatile sig_atomic_t temporaryUsed[maxTemporaries];

// The name stays in the folder of the final file, so the later rename never crosses a file system.
// For process 42, "out/a.cnf" gives "out/.a.cnf.tmp.42" and a bare "a.cnf" gives ".a.cnf.tmp.42".
std::string temporaryNameOf(const std::string& finalName) {
    size_t slash = finalName.rfind('/');
    std::string folder = slash == std::string::npos ? "" : finalName.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? finalName : finalName.substr(slash + 1);
    return folder + "." + name + ".tmp." + std::to_string((long)getpid());
}

void recordTemporary(const std::string& tempName) {
    static bool atExit = false;
    // The exit cleanup is registered once, with the first name recorded. If atexit fails, the flag
    // stays false and the next call tries again.
    if (!atExit) atExit = atexit(removeTemporaries) == 0;
    if (tempName.size() >= maxTemporaryPath) return;
    for (int i = 0; i < maxTemporaries; ++i)
        if (!temporaryUsed[i]) {
            memcpy(temporaries[i], tempName.c_str(), tempName.size() + 1);
            temporaryUsed[i] = 1;  // only now may a handler read the slot
            return;
        }
}

// Clearing the flag is enough: the old text stays in the slot until recordTemporary overwrites it.
// The file itself is not touched, so callers use this after a rename or an unlink, or when the
// file was never created.
void forgetTemporary(const std::string& tempName) {
    for (int i = 0; i < maxTemporaries; ++i)
        if (temporaryUsed[i] && tempName == temporaries[i]) temporaryUsed[i] = 0;
}

void removeTemporaries() {
    for (int i = 0; i < maxTemporaries; ++i)
        if (temporaryUsed[i]) {
            // The file goes before the flag. A signal between the two steps makes the handler
            // unlink the same name again, which merely fails; the other order could leave the file
            // behind.
            unlink(temporaries[i]);
            temporaryUsed[i] = 0;
        }
}

int createTemporary(const std::string& finalName, std::string& tempName) {
    tempName = temporaryNameOf(finalName);
    recordTemporary(tempName);  // before it exists: an interrupt in between removes it too
    // O_TRUNC empties a file that already stands under this name, such as one left by an earlier
    // process with the same id. The mode 0666 is narrowed by the umask, as for an ordinary new
    // file.
    int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        int err = errno;
        forgetTemporary(tempName);
        errno = err;
    }
    return fd;
}

void commitTemporary(const std::string& tempName, const std::string& finalName) {
    // The rename swaps the complete file in as one step: a reader of the final name sees either
    // the old content or the new. The name is forgotten only after that, so an interrupt before it
    // still removes the temporary file.
    if (rename(tempName.c_str(), finalName.c_str()) != 0) {
        int err = errno;
        unlink(tempName.c_str());
        forgetTemporary(tempName);
        fatal(stderr, ExitStatus::FileError, "ERROR! Could not write file: %s (rename failed: %s)\n", finalName.c_str(),
              strerror(err));
    }
    forgetTemporary(tempName);
}

WholeFile::WholeFile(const std::string& name) {
    if (!open(name)) fatal(stdout, ExitStatus::FileError, "ERROR! Could not open file: %s\n", name.c_str());
}

// Decides between two ways of writing. An existing file that is not regular is opened under its
// own name with direct set; a regular or absent one goes through createTemporary. On success
// commit must follow, or the final name never receives the text.
bool WholeFile::open(const std::string& name) {
    finalName = name;
    struct stat st;
    if (stat(name.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            direct = true;
            fd = ::open(name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            return fd >= 0;
        }
        if (access(name.c_str(), W_OK) != 0) return false;  // a file its owner protects is not replaced
    }
    fd = createTemporary(name, tempName);
    return fd >= 0;
}

// Closes only what commit did not. The temporary name stays recorded, so a file abandoned without
// commit is removed by removeTemporaries at exit.
WholeFile::~WholeFile() {
    if (fd >= 0) ::close(fd);
}

void WholeFile::commit() {
    int rc = ::close(fd);
    // Reset before the result is looked at: the descriptor is given up even when close reports an
    // error, and the destructor must not close a number that may have been reused.
    fd = -1;
    // A delayed write error can surface only at close, so a failure here counts as a failed write
    // and the file is not renamed onto its final name.
    if (rc != 0) {
        int err = errno;
        fatal(stderr, ExitStatus::FileError, "ERROR! Could not write file: %s (close failed: %s)\n", finalName.c_str(),
              strerror(err));
    }
    if (!direct) commitTemporary(tempName, finalName);
}

static char temporaryFolder[maxTemporaryPath];
static volatile sig_atomic_t temporaryFolderUsed = 0;

void recordTemporaryFolder(const std::string& folder) {
    if (folder.size() >= maxTemporaryPath) return;
    // The flag drops before the copy, so a handler that interrupts it finds no folder rather than
    // a path half old and half new.
    temporaryFolderUsed = 0;
    memcpy(temporaryFolder, folder.c_str(), folder.size() + 1);
    temporaryFolderUsed = 1;  // only now may a handler read it
}

void forgetTemporaryFolder() { temporaryFolderUsed = 0; }

// Removes what the folder open as `dir` holds, subfolders `depth` levels deep.
static void emptyFolder(int dir, int depth) {
    // Mirrors the record layout that the Linux getdents64 call fills in. The name runs on past its
    // declared single char up to a terminating zero, and length gives the distance to the next
    // record.
    struct Entry {
        uint64_t inode;
        int64_t offset;
        unsigned short length;
        unsigned char type;
        char name[1];
    };
    // Each level of recursion has its own buffer on the stack, since the caller is still walking
    // its records. With the starting depth of 4, at most five of them exist at once, about 20 KB.
    char buffer[4096];
    // Removing entries while reading a folder can make the reading skip others, so passes repeat
    // until one removes nothing. That also ends the loop when some entry cannot be removed.
    for (bool removed = true; removed;) {  // the reading restarts after the pass that removed something
        removed = false;
        lseek(dir, 0, SEEK_SET);
        for (long n; (n = syscall(SYS_getdents64, dir, buffer, sizeof buffer)) > 0;)
            for (long at = 0; at < n;) {
                const Entry* e = reinterpret_cast<const Entry*>(buffer + at);
                // Advanced before any continue below, so that a skipped entry cannot hold the loop
                // in place.
                at += e->length;
                if (strcmp(e->name, ".") == 0 || strcmp(e->name, "..") == 0) continue;
                if (unlinkat(dir, e->name, 0) == 0) {
                    // Linux answers EISDIR when unlinkat without AT_REMOVEDIR meets a folder, so
                    // trying the removal doubles as the type test. A symbolic link is unlinked
                    // itself and never followed.
                    removed = true;
                } else if (errno == EISDIR && depth > 0) {
                    int sub = openat(dir, e->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (sub < 0) continue;
                    emptyFolder(sub, depth - 1);
                    ::close(sub);
                    // The removal stands first in the condition because || would skip it once
                    // removed is true. It succeeds only if the recursion emptied the subfolder.
                    removed = unlinkat(dir, e->name, AT_REMOVEDIR) == 0 || removed;
                }
            }
    }
}

void removeTemporaryFolder() {
    if (!temporaryFolderUsed) return;
    // Cleared before the work starts, so that a second signal arriving during the removal does not
    // begin it again.
    temporaryFolderUsed = 0;
    // O_NOFOLLOW makes the open fail if a symbolic link now stands under the name, so the contents
    // of its target are not deleted.
    int dir = ::open(temporaryFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return;
    emptyFolder(dir, 4);
    ::close(dir);
    rmdir(temporaryFolder);
}

static void removeAndDie(int sig) {
    removeTemporaries();
    // The default action is restored before the raise; otherwise the signal would come back to
    // this handler. The parent then sees a process ended by the signal, not by an exit status.
    signal(sig, SIG_DFL);
    raise(sig);
}

void installTemporaryCleanup() {
    signal(SIGINT, removeAndDie);
    catchEndingSignals(removeAndDie);
}

// ---------------------------------------------------------------------------
// Files named by the user

static bool sameStat(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

WriteTarget writeTargetOf(const std::string& name) {
    WriteTarget t;
    t.path = name;
    struct stat st;
    if (stat(name.c_str(), &st) != 0) {  // nothing there yet (or a dangling link, replaced)
        t.kind = WriteTarget::Kind::Replace;
        return t;
    }
    // Tested before the file type, because a regular file that receives redirected output must not
    // be replaced by rename: the stream would go on writing to the old, now nameless file. If both
    // streams go to the file, descriptor 1 is chosen.
    for (int fd : {1, 2}) {
        struct stat stream;
        if (fstat(fd, &stream) == 0 && sameStat(stream, st)) {
            t.kind = WriteTarget::Kind::Stream;
            t.fd = fd;
            return t;
        }
    }
    if (S_ISREG(st.st_mode)) {
        t.kind = WriteTarget::Kind::Replace;
        struct stat link;
        // A rename onto a symbolic link would replace the link and leave its target unchanged, so
        // the path becomes the resolved target. If realpath fails, the given name is kept.
        if (lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            if (char* target = realpath(name.c_str(), nullptr)) {
                t.path = target;
                free(target);
            }
    } else if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        t.kind = WriteTarget::Kind::InPlace;
    } else {
        t.kind = WriteTarget::Kind::Refused;
        t.refusal = S_ISDIR(st.st_mode)    ? "a directory"
                    : S_ISBLK(st.st_mode)  ? "a block device"
                    : S_ISSOCK(st.st_mode) ? "a socket"
                                           : "neither a regular file, a character device nor a FIFO";
    }
    return t;
}

bool writeWhole(const WriteTarget& target, const std::string& text) {
    return writeWhole(target, [&text](int fd) { return writeAll(fd, text); });
}

bool writeWhole(const WriteTarget& target, const std::function<bool(int)>& write) {
    switch (target.kind) {
        case WriteTarget::Kind::Undecided:
            // Resolved at the moment of writing. writeTargetOf never returns Undecided, so this
            // recursion goes one level deep.
            return writeWhole(writeTargetOf(target.path), write);
        case WriteTarget::Kind::Stream:
            // Text still in the stdio buffer must reach the descriptor before the direct write, or
            // it would appear after it. The descriptor belongs to the stream and is not closed
            // here.
            fflush(target.fd == 1 ? stdout : stderr);
            return write(target.fd);
        case WriteTarget::Kind::InPlace: {
            int fd = ::open(target.path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) return false;
            bool written = write(fd);
            int err = errno;
            bool closed = ::close(fd) == 0;
            if (!written) errno = err;  // the write's reason first
            return written && closed;
        }
        case WriteTarget::Kind::Refused:
            errno = strcmp(target.refusal, "a directory") == 0 ? EISDIR : EINVAL;
            return false;
        case WriteTarget::Kind::Replace:
            break;
    }
    std::string tempName;
    int fd = createTemporary(target.path, tempName);
    if (fd < 0) return false;
    // The data is forced to the disk before the rename, so that a crash cannot leave the final
    // name on a file whose content never arrived.
    bool ok = write(fd) && fsync(fd) == 0;
    int err = errno;
    // close stands first in the condition so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tempName.c_str(), target.path.c_str()) == 0) {
        forgetTemporary(tempName);
        return true;
    }
    // With ok still true, the step that failed was the rename, whose errno replaces the one saved
    // earlier. It is kept in err because the unlink may change errno.
    if (ok) err = errno;
    ::unlink(tempName.c_str());
    forgetTemporary(tempName);
    errno = err;
    return false;
}

// "<real folder>/<last part>": the entry a name stands for, whether it
// exists or not; the name itself when its folder cannot be resolved.
static std::string entryOf(const std::string& name) {
    size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    char* real = realpath(folder.c_str(), nullptr);
    if (real == nullptr) return name;
    std::string entry = std::string(real) + "/" + last;
    free(real);
    return entry;
}

// The first test catches links, where two different entries lead to one file; the second catches
// two spellings of a name that does not exist yet.
bool sameFileName(const std::string& a, const std::string& b) {
    return sameExistingFile(a.c_str(), b) || entryOf(a) == entryOf(b);
}

void removeStaleFile(const std::string& name) {
    struct stat st;
    if (stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(name.c_str());
}

// ---------------------------------------------------------------------------
// The input is never an output

static void refuseSame(const char* input, const struct stat& in, const struct stat& out, const char* outputName) {
    if (in.st_dev == out.st_dev && in.st_ino == out.st_ino)
        fatal(stderr, ExitStatus::FileError, "c ERROR! The output file %s is the input file %s: nothing written\n",
              outputName, input);
}

bool sameExistingFile(const char* a, const std::string& b) {
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void refuseInputAsOutput(const char* input, const std::vector<std::string>& outputs) {
    struct stat in;
    if (stat(input, &in) != 0) return;  // no input to overwrite; its reader reports it
    for (const std::string& name : outputs) {
        struct stat out;
        if (stat(name.c_str(), &out) == 0) refuseSame(input, in, out, name.c_str());
    }
}

void refuseInputAsDescriptor(const char* input, int fd, const char* outputName) {
    struct stat in, out;
    // Only a regular file is refused: a terminal or /dev/null can be input and output at once
    // without loss.
    if (stat(input, &in) == 0 && fstat(fd, &out) == 0 && S_ISREG(out.st_mode)) refuseSame(input, in, out, outputName);
}

// ---------------------------------------------------------------------------
// One run per output base name

void lockOutputBase(const std::string& base) {
    const std::string name = base + ".lock";
    // The holder removes the lock file it created as it ends: a lock taken
    // on a file that has just been removed (or replaced) under its name is
    // no lock, and is taken again on the file that now stands there.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A lock file that stood before the run is not the run's to remove.
        bool created = true;
        // O_EXCL makes creation and the test for existence one step, so of two runs starting
        // together exactly one sees created as true.
        int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            created = false;
            // flock needs no write access; a FIFO is not waited on.
            fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT) continue;  // removed in between
        }
        if (fd < 0) return;
        int rc;
        // LOCK_NB returns at once when another process holds the lock; only a call interrupted by
        // a signal is repeated.
        while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (rc != 0 && errno == EWOULDBLOCK)
            fatal(stderr, ExitStatus::FileError, "c ERROR! Another run is writing %s: %s is locked\n", base.c_str(),
                  name.c_str());
        if (rc != 0) {  // no locks on this file system
            ::close(fd);
            return;
        }
        struct stat held, named;
        // Compares the file that was locked with the one now under the name. If the previous
        // holder removed it between the open and the lock, they differ, and the loop starts over
        // with a new descriptor.
        if (fstat(fd, &held) == 0 && stat(name.c_str(), &named) == 0 && sameStat(held, named)) {
            // Held until the process ends: the descriptor is never closed.
            // A file the run created is removed at the exit, or by the
            // handlers, while still locked.
            if (created) recordTemporary(name);
            return;
        }
        ::close(fd);
    }
}

// Whether `entry` is ".<name>.tmp.<digits>".
static bool temporaryOf(const char* entry, const std::string& name) {
    const std::string prefix = "." + name + ".tmp.";
    if (strncmp(entry, prefix.c_str(), prefix.size()) != 0) return false;
    const char* pid = entry + prefix.size();
    // An empty tail must be refused here, because the digit loop below would accept it. For the
    // name "a.cnf", ".a.cnf.tmp.42" matches, while ".a.cnf.tmp." and ".a.cnf.tmp.4x" do not.
    if (*pid == '\0') return false;
    for (const char* p = pid; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// The process id in a name is not compared with this run's, so this must come before the run
// creates temporary files of its own for the base.
void removeLeftTemporaries(const std::string& base) {
    size_t slash = base.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : base.substr(0, slash + 1);
    const std::string last = slash == std::string::npos ? base : base.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    // Names are collected first and unlinked after closedir, so that the folder does not change
    // while it is being read.
    std::vector<std::string> left;
    while (dirent* e = readdir(dir))
        for (const char* extension : {".wcnf", ".opt", ".cnf", ".cnfs"})
            if (temporaryOf(e->d_name, last + extension)) left.push_back(e->d_name);
    closedir(dir);
    for (const std::string& entry : left) ::unlink((slash == std::string::npos ? entry : folder + entry).c_str());
}

}  // namespace Minisat
