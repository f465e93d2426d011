/* A data folder that answers lock calls slowly: preloaded (LD_PRELOAD), it waits
 * VL_LOCK_DELAY_US microseconds before and after every lock call (fcntl record locks and
 * flock), as a busy network share may. Built for the class load test only. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

static useconds_t Delay(void) {
    static long us = -1;
    if (us < 0) {
        const char* v = getenv("VL_LOCK_DELAY_US");
        us = v ? atol(v) : 0;
    }
    return (useconds_t)us;
}

static int IsLock(int cmd) {
    return cmd == F_SETLK || cmd == F_SETLKW || cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW;
}

typedef int (*FcntlFn)(int, int, ...);

static int Forward(const char* name, int fd, int cmd, void* arg) {
    static FcntlFn real[2];
    const int k = name[5] != '\0';  /* "fcntl" or "fcntl64" */
    if (!real[k]) real[k] = (FcntlFn)dlsym(RTLD_NEXT, name);
    if (!IsLock(cmd)) return real[k](fd, cmd, arg);
    usleep(Delay());
    int r = real[k](fd, cmd, arg);
    int e = errno;
    usleep(Delay());
    errno = e;
    return r;
}

int fcntl(int fd, int cmd, ...) {
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    return Forward("fcntl", fd, cmd, arg);
}

int fcntl64(int fd, int cmd, ...) {
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    return Forward("fcntl64", fd, cmd, arg);
}

int flock(int fd, int op) {
    static int (*real)(int, int);
    if (!real) real = (int (*)(int, int))dlsym(RTLD_NEXT, "flock");
    usleep(Delay());
    int r = real(fd, op);
    int e = errno;
    usleep(Delay());
    errno = e;
    return r;
}
