/* Preloaded into quorvane-cli by the hostile-tree tests: changes a file at
 * the moment the scan has looked at it, so that races between listing,
 * looking and reading happen every time instead of once in a while.
 *
 * The change is chosen by the start of the entry's name and made once, at
 * the first stat-family call on that name (the walk's look at the entry):
 *   vanish-before-stat...  removed just before the look (the look fails);
 *                          also an empty folder
 *   vanish-after-stat...   removed just after the look
 *   fifo-after-stat...     replaced by a named pipe just after the look
 *   grow-after-stat...     4 MiB appended just after the look
 *   link-after-stat...     (a folder) moved aside and replaced by a link to
 *                          $QUORVANE_TEST_RACE_TARGET just after the look
 * And a file whose name starts with "grow-while-read" grows by more than
 * each read takes from it, so a reader that reads to the end never gets
 * there; it stops growing at 1 GiB, so a test that fails still ends.
 * Every other call passes through unchanged. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum Moment { Before, After };

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static char g_done[64][256];
static int g_doneCount;

static const char* baseName(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

static int startsWith(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

/* True the first time a name is met; later calls pass through. */
static int firstTime(const char* name) {
    int first = 1;
    pthread_mutex_lock(&g_lock);
    for (int i = 0; i < g_doneCount; ++i)
        if (strcmp(g_done[i], name) == 0)
            first = 0;
    if (first && g_doneCount < 64) {
        strncpy(g_done[g_doneCount], name, sizeof g_done[0] - 1);
        ++g_doneCount;
    }
    pthread_mutex_unlock(&g_lock);
    return first;
}

static void grow(int dirfd, const char* path) {
    const int fd = openat(dirfd, path, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return;
    static char chunk[64 * 1024];
    memset(chunk, 'g', sizeof chunk);
    for (int i = 0; i < 64; ++i)
        if (write(fd, chunk, sizeof chunk) < 0)
            break;
    close(fd);
}

static void relink(int dirfd, const char* path) {
    const char* target = getenv("QUORVANE_TEST_RACE_TARGET");
    if (!target)
        return;
    char aside[4096];
    snprintf(aside, sizeof aside, "%s.aside", path);
    if (renameat(dirfd, path, dirfd, aside) == 0)
        symlinkat(target, dirfd, path);
}

/* The change due for `path` at this moment, if any. */
static void act(int dirfd, const char* path, enum Moment moment) {
    if (!path)
        return;
    const char* name = baseName(path);
    const int before = startsWith(name, "vanish-before-stat");
    if ((moment == Before) != before)
        return;
    if (!before && !startsWith(name, "vanish-after-stat") && !startsWith(name, "fifo-after-stat") &&
        !startsWith(name, "grow-after-stat") && !startsWith(name, "link-after-stat"))
        return;
    if (!firstTime(name))
        return;
    if (before || startsWith(name, "vanish-after-stat")) {
        if (unlinkat(dirfd, path, 0) != 0)
            unlinkat(dirfd, path, AT_REMOVEDIR); /* an empty folder */
    } else if (startsWith(name, "fifo-after-stat")) {
        unlinkat(dirfd, path, 0);
        mkfifoat(dirfd, path, 0644);
    } else if (startsWith(name, "grow-after-stat")) {
        grow(dirfd, path);
    } else {
        relink(dirfd, path);
    }
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

int statx(int dirfd, const char* path, int flags, unsigned mask, struct statx* out) {
    act(dirfd, path, Before);
    const int result = NEXT(statx)(dirfd, path, flags, mask, out);
    if (result == 0)
        act(dirfd, path, After);
    return result;
}

int fstatat(int dirfd, const char* path, struct stat* out, int flags) {
    act(dirfd, path, Before);
    const int result = NEXT(fstatat)(dirfd, path, out, flags);
    if (result == 0)
        act(dirfd, path, After);
    return result;
}

int fstatat64(int dirfd, const char* path, struct stat64* out, int flags) {
    act(dirfd, path, Before);
    const int result = NEXT(fstatat64)(dirfd, path, out, flags);
    if (result == 0)
        act(dirfd, path, After);
    return result;
}

int lstat(const char* path, struct stat* out) {
    act(AT_FDCWD, path, Before);
    const int result = NEXT(lstat)(path, out);
    if (result == 0)
        act(AT_FDCWD, path, After);
    return result;
}

int lstat64(const char* path, struct stat64* out) {
    act(AT_FDCWD, path, Before);
    const int result = NEXT(lstat64)(path, out);
    if (result == 0)
        act(AT_FDCWD, path, After);
    return result;
}

int stat(const char* path, struct stat* out) {
    act(AT_FDCWD, path, Before);
    const int result = NEXT(stat)(path, out);
    if (result == 0)
        act(AT_FDCWD, path, After);
    return result;
}

int stat64(const char* path, struct stat64* out) {
    act(AT_FDCWD, path, Before);
    const int result = NEXT(stat64)(path, out);
    if (result == 0)
        act(AT_FDCWD, path, After);
    return result;
}

enum { kGrowthCap = 1 << 30 };

/* True when `fd` is an open file whose name starts with "grow-while-read". */
static int growsWhileRead(int fd) {
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    target[n] = 0;
    return startsWith(baseName(target), "grow-while-read");
}

/* Appends more than `count` bytes through a descriptor of its own. */
static void growBy(int fd, size_t count) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const int out = open(link, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (out < 0)
        return;
    struct stat st;
    if (fstat(out, &st) == 0 && st.st_size < kGrowthCap) {
        static char chunk[64 * 1024];
        memset(chunk, 'g', sizeof chunk);
        for (size_t written = 0; written <= count;) {
            const ssize_t n = write(out, chunk, sizeof chunk);
            if (n <= 0)
                break;
            written += (size_t)n;
        }
    }
    close(out);
}

ssize_t read(int fd, void* buffer, size_t count) {
    if (growsWhileRead(fd))
        growBy(fd, count);
    return NEXT(read)(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    if (growsWhileRead(fd))
        growBy(fd, count);
    return NEXT(pread)(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
    if (growsWhileRead(fd))
        growBy(fd, count);
    return NEXT(pread64)(fd, buffer, count, offset);
}
