#pragma once

#include <utility>

namespace Platform {

// The one owner of an open file descriptor: it is closed exactly once, when its owner goes out
// of scope or is given another, so that no early return can leak one or close it twice. Moved,
// never copied. A writer that must know whether its data reached the disk closes it itself with
// close() and checks the result; every other owner lets the destructor close it.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    // Takes `fd` (which may be -1, for "none").
    explicit FileDescriptor(int fd) noexcept : m_fd(fd) { }
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor &&other) noexcept : m_fd(other.release()) { }
    FileDescriptor &operator=(FileDescriptor &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    bool isOpen() const noexcept { return m_fd >= 0; }
    explicit operator bool() const noexcept { return isOpen(); }
    // The descriptor, still owned here; -1 when none.
    int get() const noexcept { return m_fd; }
    // Gives the descriptor up to a caller that will close it (a QFile that takes ownership).
    int release() noexcept { return std::exchange(m_fd, -1); }
    // Closes what is held and takes `fd` instead.
    void reset(int fd = -1) noexcept;
    // Closes what is held now and tells whether the system accepted the close (a write may
    // fail only here, on some file systems); 0 on success, else the errno value. Nothing held
    // counts as success.
    int close() noexcept;

private:
    int m_fd = -1;
};

}
