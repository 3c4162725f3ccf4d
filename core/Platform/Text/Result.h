#pragma once

#include "Platform/Text/SystemError.h"

#include <QString>

#include <cerrno>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace Platform {

// What a platform call that can fail gives back, for every new call and for the files' own: its
// value (none for a call that only acts), or the errno of its failure with the words that tell
// it. A caller decides by the number (ENOENT, ENOSPC, …), never by the words, which are for the
// person shown them. A failure always has a number: one made from 0 (an errno read too late) is
// EIO, so that it never reads as a success.
template <typename T = void>
class [[nodiscard]] Result
{
    static constexpr bool kActs = std::is_void_v<T>;
    using Value = std::conditional_t<kActs, std::monostate, T>;

public:
    // Done, for a call that only acts.
    Result() requires kActs : m_value(std::monostate()) { }
    Result(Value value) requires(!kActs) : m_value(std::move(value)) { }
    static Result failed(int errorNumber, const QString &text = QString())
    {
        Result result{Failure()};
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
    const Value &operator*() const &requires(!kActs) { return *m_value; }
    Value &&operator*() && requires(!kActs) { return std::move(*m_value); }
    const Value *operator->() const requires(!kActs) { return &*m_value; }
    // 0 when ok.
    int error() const { return m_error; }
    // Empty when ok.
    const QString &text() const { return m_text; }

private:
    struct Failure
    { };
    explicit Result(Failure) { }

    std::optional<Value> m_value;
    int m_error = 0;
    QString m_text;
};

}
