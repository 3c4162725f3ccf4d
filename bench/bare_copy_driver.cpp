// The floor of a copy that ends on the drive, for bench/copy-floor: every regular file of
// <source> copied with copy_file_range into its place below <destination>/<source's name>,
// folders made as they come, then one syncfs of the destination; nothing else (no modes, no
// times, no landing, no progress). Exits 1 on any failure, the flush's included. The portable
// build has a read/write loop and one fsync of the destination folder instead.
//   bench_bare_copy_driver <destination> <source>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool copyFile(int fromDir, const char *name, int toDir)
{
    const int in = ::openat(fromDir, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return false;
    struct stat st;
    const int out = ::fstat(in, &st) == 0 ? ::openat(toDir, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    bool ok = out >= 0;
    // The kernel's copy where it can make one (on the same file system), else a plain loop, as
    // between two drives, where the kernel refuses it.
#if defined(__linux__) && !defined(SORVANE_PORTABLE)
    static bool kernelCopies = true;
#else
    const bool kernelCopies = false;
#endif
    for (off_t left = st.st_size; ok && left > 0;) {
        ssize_t n = -1;
#if defined(__linux__) && !defined(SORVANE_PORTABLE)
        if (kernelCopies) {
            n = ::copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
            if (n < 0 && left == st.st_size
                && (errno == EXDEV || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)) {
                kernelCopies = false;
                continue;
            }
        }
#endif
        if (!kernelCopies) {
            char buffer[1 << 16];
            n = ::read(in, buffer, sizeof buffer);
            if (n > 0 && ::write(out, buffer, size_t(n)) != n)
                n = -1;
        }
        ok = n > 0;
        left -= n;
    }
    ::close(in);
    return out >= 0 && ::close(out) == 0 && ok;
}

// The folder open as `fromDir` into the one open as `toDir`; both are closed here.
bool copyFolder(int fromDir, int toDir)
{
    DIR *dir = ::fdopendir(fromDir);
    if (!dir)
        return false;
    bool ok = true;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (::mkdirat(toDir, name, 0755) != 0 && errno != EEXIST) {
                ok = false;
                continue;
            }
            const int from = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const int to = ::openat(toDir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (from < 0 || to < 0) {
                ok = false;
                if (from >= 0)
                    ::close(from);
                if (to >= 0)
                    ::close(to);
                continue;
            }
            ok = copyFolder(from, to) && ok;
        } else if (S_ISREG(st.st_mode)) {
            ok = copyFile(::dirfd(dir), name, toDir) && ok;
        }
    }
    ::closedir(dir);
    ::close(toDir);
    return ok;
}

}

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_bare_copy_driver <destination> <source>\n");
        return 2;
    }
    std::string source = argv[2];
    while (source.size() > 1 && source.back() == '/')
        source.pop_back();
    const std::string name = source.substr(source.rfind('/') + 1);
    const int destination = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (destination < 0 || (::mkdirat(destination, name.c_str(), 0755) != 0 && errno != EEXIST))
        return 1;
    const int from = ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int to = ::openat(destination, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (from < 0 || to < 0 || !copyFolder(from, to))
        return 1;
#if defined(__linux__) && !defined(SORVANE_PORTABLE)
    const int flushed = ::syncfs(destination);
#else
    const int flushed = ::fsync(destination);
#endif
    return flushed == 0 ? 0 : 1;
}
