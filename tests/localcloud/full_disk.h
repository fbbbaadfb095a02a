/*
 * Puts a wrapping SQLite VFS between SQLite and the default one, so tests can make every write
 * fail as if the disk were full. The constructor registers the wrapper as the default VFS. Each
 * file it opens is a File header with the real VFS's file placed right after it in the same
 * allocation. Every I/O method forwards to that real file, except xWrite, which returns
 * SQLITE_FULL while the shared flag is set. All state is static, so fill and free act on every
 * file opened through the wrapper. The destructor makes the real VFS the default again.
 */
#pragma once

#include <sqlite3.h>

#include <atomic>

// A disk that can fill up, under every SQLite file this process opens from now on: while full, each
// write fails the way the system's "no space left on device" reaches SQLite (SQLITE_FULL); reads,
// locks and the shared-memory index go through to the real files unchanged.
class FullDisk final
{
public:
    FullDisk()
    {
        s_real = sqlite3_vfs_find(nullptr);
        // Version 2 covers the fields up to xCurrentTimeInt64. The version 3 system-call members
        // stay null and are never looked up.
        s_vfs.iVersion = 2;
        // SQLite allocates szOsFile bytes for each open file. The sum leaves room for the header
        // plus the real VFS's own file object, which open places right after the header.
        s_vfs.szOsFile = int(sizeof(File)) + s_real->szOsFile;
        s_vfs.mxPathname = s_real->mxPathname;
        s_vfs.zName = "velnor-test-full-disk";
        s_vfs.xOpen = open;
        s_vfs.xDelete = [](sqlite3_vfs *, const char *name, int syncDir) {
            return s_real->xDelete(s_real, name, syncDir);
        };
        s_vfs.xAccess = [](sqlite3_vfs *, const char *name, int flags, int *out) {
            return s_real->xAccess(s_real, name, flags, out);
        };
        s_vfs.xFullPathname = [](sqlite3_vfs *, const char *name, int size, char *out) {
            return s_real->xFullPathname(s_real, name, size, out);
        };
        s_vfs.xRandomness = [](sqlite3_vfs *, int size, char *out) {
            return s_real->xRandomness(s_real, size, out);
        };
        s_vfs.xSleep = [](sqlite3_vfs *, int micros) { return s_real->xSleep(s_real, micros); };
        s_vfs.xCurrentTime = [](sqlite3_vfs *, double *out) { return s_real->xCurrentTime(s_real, out); };
        s_vfs.xGetLastError = [](sqlite3_vfs *, int size, char *out) {
            return s_real->xGetLastError(s_real, size, out);
        };
        s_vfs.xCurrentTimeInt64 = [](sqlite3_vfs *, sqlite3_int64 *out) {
            return s_real->xCurrentTimeInt64(s_real, out);
        };
        // The second argument makes this the default VFS. Only connections opened from now on use
        // it; a database opened earlier keeps the VFS it was opened with.
        sqlite3_vfs_register(&s_vfs, 1);
    }
    ~FullDisk()
    {
        // Clears the flag first, so nothing still open through the wrapper keeps failing its
        // writes after this object is gone.
        s_full = false;
        sqlite3_vfs_unregister(&s_vfs);
        // Registering the real VFS again with makeDflt set restores it as the default that
        // connections opened later will use.
        sqlite3_vfs_register(s_real, 1);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    void fill() { s_full = true; }
    void free() { s_full = false; }

private:
    struct File
    {
        sqlite3_file base;
        sqlite3_file *real;
    };
    // Works only on files opened by open below, whose sqlite3_file is really the start of a File.
    static sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real; }

    static int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
    {
        auto *file = reinterpret_cast<File *>(f);
        // file + 1 is the first byte after the File header, inside the extra space that szOsFile
        // reserved.
        file->real = reinterpret_cast<sqlite3_file *>(file + 1);
        const int rc = s_real->xOpen(s_real, name, file->real, flags, outFlags);
        // When the real open leaves pMethods null, the wrapper leaves its own null too. SQLite
        // then does not call xClose on a file that never opened, and the forwarding lambdas never
        // reach a null method table.
        file->base.pMethods = file->real->pMethods ? &s_methods : nullptr;
        return rc;
    }

    static inline sqlite3_vfs *s_real = nullptr;
    static inline sqlite3_vfs s_vfs{};
    // Atomic, because fill and free may run on another thread than the one whose write checks the
    // flag.
    static inline std::atomic<bool> s_full{false};
    // The initializer order must match the member order of sqlite3_io_methods. Version 3 makes
    // SQLite use the shared-memory and memory-mapping entries, which all forward unchanged.
    static inline const sqlite3_io_methods s_methods{
        3,
        [](sqlite3_file *f) { return real(f)->pMethods->xClose(real(f)); },
        [](sqlite3_file *f, void *out, int amount, sqlite3_int64 offset) {
            return real(f)->pMethods->xRead(real(f), out, amount, offset);
        },
        [](sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset) {
            // Only writes fail. Truncate, sync and the shared-memory index still reach the real
            // file, and reads are untouched.
            return s_full ? SQLITE_FULL : real(f)->pMethods->xWrite(real(f), data, amount, offset);
        },
        [](sqlite3_file *f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
        [](sqlite3_file *f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
        [](sqlite3_file *f, sqlite3_int64 *size) { return real(f)->pMethods->xFileSize(real(f), size); },
        [](sqlite3_file *f, int level) { return real(f)->pMethods->xLock(real(f), level); },
        [](sqlite3_file *f, int level) { return real(f)->pMethods->xUnlock(real(f), level); },
        [](sqlite3_file *f, int *out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
        [](sqlite3_file *f, int op, void *arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
        [](sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); },
        [](sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
        [](sqlite3_file *f, int page, int size, int extend, void volatile **out) {
            return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
        },
        [](sqlite3_file *f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        },
        [](sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); },
        [](sqlite3_file *f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
        [](sqlite3_file *f, sqlite3_int64 offset, int amount, void **out) {
            return real(f)->pMethods->xFetch(real(f), offset, amount, out);
        },
        [](sqlite3_file *f, sqlite3_int64 offset, void *page) {
            return real(f)->pMethods->xUnfetch(real(f), offset, page);
        },
    };
};
