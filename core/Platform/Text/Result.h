#pragma once

#include "Platform/Text/SystemError.h"

#include <QString>

#include <cerrno>
#include <optional>
#include <utility>

namespace Platform {

// What a platform call that can fail gives back, for every new call and for the files' own: its
// value (none for a call that only acts), or the errno of its failure with the words that tell
// it. A caller decides by the number (ENOENT, ENOSPC, …), never by the words, which are for the
// person shown them. A failure always has a number: one made from 0 (an errno read too late) is
// EIO, so that it never reads as a success.
template <typename T = void>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::move(value)) { }
    static Result failed(int errorNumber, const QString &text = QString())
    {
        Result result;
        result.m_error = errorNumber != 0 ? errorNumber : EIO;
        result.m_text = text.isEmpty() ? errorText(result.m_error) : text;
        return result;
    }
    // The failure of another result as one of this type, for a call that passes it on.
    template <typename U>
    static Result failedAs(const Result<U> &other)
    {
        return failed(other.error(), other.text());
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // The value; only of a result that is ok.
    const T &operator*() const & { return *m_value; }
    T &&operator*() && { return std::move(*m_value); }
    const T *operator->() const { return &*m_value; }
    // 0 when ok.
    int error() const { return m_error; }
    // Empty when ok.
    const QString &text() const { return m_text; }

private:
    Result() = default;

    std::optional<T> m_value;
    int m_error = 0;
    QString m_text;
};

template <>
class [[nodiscard]] Result<void>
{
public:
    // Done.
    Result() = default;
    static Result failed(int errorNumber, const QString &text = QString())
    {
        Result result;
        result.m_error = errorNumber != 0 ? errorNumber : EIO;
        result.m_text = text.isEmpty() ? errorText(result.m_error) : text;
        return result;
    }
    // The failure of another result as one of this type, for a call that passes it on.
    template <typename U>
    static Result failedAs(const Result<U> &other)
    {
        return failed(other.error(), other.text());
    }

    bool ok() const { return m_error == 0; }
    explicit operator bool() const { return ok(); }
    int error() const { return m_error; }
    const QString &text() const { return m_text; }

private:
    int m_error = 0;
    QString m_text;
};

}
