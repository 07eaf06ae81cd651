/* Preloaded into a program (or a test program) to make a disk full under one folder: every
 * write to an open file whose path begins with the prefix, and every creation of a new file
 * there, fails with ENOSPC, as on a full filesystem; everything else goes on as usual. Root
 * ignores permissions and a small filesystem needs a mount, so this is how the tests make the
 * condition on any machine.
 *
 * Set from the environment at start:
 *   FULLDISK_PREFIX  the folder (or file name prefix) that is full;
 *   FULLDISK_NTH     when set to N > 0, only the Nth such write or creation fails (one failure
 *                    point), the others go through;
 *   FULLDISK_WHEN    the disk fills only once the program writes a buffer holding this text
 *                    (a log line): a run that is sound up to a chosen moment.
 * Or from inside the process through fulldisk_fill() and the counters below (found with
 * dlsym, so that a test sees whether the shim is there). fulldisk_read_only() makes the folder
 * a read-only filesystem instead: the same operations fail with EROFS, and so do removing and
 * renaming files there.
 *
 * Built without sanitizers: it is preloaded ahead of their runtime. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static char prefix[4096];
static long nth;        /* 0: every matching operation fails */
static long points;     /* matching operations since the fill */
static long failures;   /* failed since the fill */
static char when[256];  /* the fill waits for this text */
static int initialised;
static int error = ENOSPC;  /* EROFS while read-only */

static void initialise(void)
{
    /* Called under the lock. */
    if (initialised) {
        return;
    }
    initialised = 1;
    const char* p = getenv("FULLDISK_PREFIX");
    if (p != NULL) {
        snprintf(prefix, sizeof prefix, "%s", p);
    }
    const char* n = getenv("FULLDISK_NTH");
    nth = n != NULL ? atol(n) : 0;
    const char* w = getenv("FULLDISK_WHEN");
    if (w != NULL && prefix[0] != '\0') {
        snprintf(when, sizeof when, "%s", w);
    }
}

void fulldisk_fill(const char* folder, long which)
{
    pthread_mutex_lock(&lock);
    initialised = 1;
    snprintf(prefix, sizeof prefix, "%s", folder != NULL ? folder : "");
    nth = which;
    points = 0;
    failures = 0;
    when[0] = '\0';
    error = ENOSPC;
    pthread_mutex_unlock(&lock);
}

void fulldisk_read_only(const char* folder)
{
    fulldisk_fill(folder, 0);
    pthread_mutex_lock(&lock);
    error = EROFS;
    pthread_mutex_unlock(&lock);
}

/* The error of a failed operation. */
static int failure(void)
{
    pthread_mutex_lock(&lock);
    const int e = error;
    pthread_mutex_unlock(&lock);
    return e;
}

static int fails(const char* path);

/* Whether removing or renaming the file fails: only on a read-only folder. */
static int changeFails(const char* path)
{
    pthread_mutex_lock(&lock);
    const int readOnly = error == EROFS;
    pthread_mutex_unlock(&lock);
    return readOnly && fails(path);
}

long fulldisk_points(void)
{
    pthread_mutex_lock(&lock);
    const long n = points;
    pthread_mutex_unlock(&lock);
    return n;
}

long fulldisk_failures(void)
{
    pthread_mutex_lock(&lock);
    const long n = failures;
    pthread_mutex_unlock(&lock);
    return n;
}

/* Whether the operation on path fails; counts it when the path is under the prefix. */
static int fails(const char* path)
{
    int result = 0;
    pthread_mutex_lock(&lock);
    initialise();
    if (prefix[0] != '\0' && when[0] == '\0' && path != NULL &&
        strncmp(path, prefix, strlen(prefix)) == 0) {
        ++points;
        if (nth == 0 || points == nth) {
            ++failures;
            result = 1;
        }
    }
    pthread_mutex_unlock(&lock);
    return result;
}

/* A write to the descriptor: fails when its file is under the prefix. Also watches for the
 * text that fills the disk. */
static int writeFails(int fd, const void* buffer, size_t size)
{
    pthread_mutex_lock(&lock);
    initialise();
    if (when[0] != '\0' && buffer != NULL && memmem(buffer, size, when, strlen(when)) != NULL) {
        when[0] = '\0';
    }
    const int armed = prefix[0] != '\0' && when[0] == '\0';
    pthread_mutex_unlock(&lock);
    if (!armed) {
        return 0;
    }
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) {
        return 0;
    }
    path[length] = '\0';
    return fails(path);
}

static int createFails(const char* path, int flags)
{
    if ((flags & O_CREAT) == 0 || path == NULL || path[0] != '/') {
        return 0;
    }
    struct stat info;
    if (stat(path, &info) == 0) {
        return 0;  /* opening a file that is there takes no room */
    }
    return fails(path);
}

#define NEXT(name) \
    static __typeof__(&name) next = NULL; \
    if (next == NULL) { \
        next = (__typeof__(&name))dlsym(RTLD_NEXT, #name); \
    }

ssize_t write(int fd, const void* buffer, size_t size)
{
    NEXT(write);
    if (writeFails(fd, buffer, size)) {
        errno = failure();
        return -1;
    }
    return next(fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset)
{
    NEXT(pwrite);
    if (writeFails(fd, buffer, size)) {
        errno = failure();
        return -1;
    }
    return next(fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset)
{
    NEXT(pwrite64);
    if (writeFails(fd, buffer, size)) {
        errno = failure();
        return -1;
    }
    return next(fd, buffer, size, offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    NEXT(writev);
    if (writeFails(fd, count > 0 ? parts[0].iov_base : NULL, count > 0 ? parts[0].iov_len : 0)) {
        errno = failure();
        return -1;
    }
    return next(fd, parts, count);
}

static mode_t modeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t)va_arg(arguments, int) : 0;
}

int open(const char* path, int flags, ...)
{
    NEXT(open);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (createFails(path, flags)) {
        errno = failure();
        return -1;
    }
    return next(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    NEXT(open64);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (createFails(path, flags)) {
        errno = failure();
        return -1;
    }
    return next(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    NEXT(openat);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (createFails(path, flags)) {
        errno = failure();
        return -1;
    }
    return next(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    NEXT(openat64);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (createFails(path, flags)) {
        errno = failure();
        return -1;
    }
    return next(dirfd, path, flags, mode);
}

int unlink(const char* path)
{
    NEXT(unlink);
    if (changeFails(path)) {
        errno = EROFS;
        return -1;
    }
    return next(path);
}

int remove(const char* path)
{
    NEXT(remove);
    if (changeFails(path)) {
        errno = EROFS;
        return -1;
    }
    return next(path);
}

int rename(const char* from, const char* to)
{
    NEXT(rename);
    if (changeFails(from) || changeFails(to)) {
        errno = EROFS;
        return -1;
    }
    return next(from, to);
}
