/*
 * Writes all output through stdout's stdio buffer and reads input with read(2) on standard input,
 * one byte at a time. print, the JSON printers and printJsonError all end up in write; text shows
 * on screen only after flush, which readByte calls before it waits. readLine, confirm and
 * promptForText all build on readByte, and promptForText also checks the line's bytes through
 * CliText::wordAsText. answerOnlyInJson sends the stores' lines to standard error and returns a
 * guard that turns this off when it is destroyed.
 */
#include "CliIO.h"

#include "CliText.h"

#include "Platform/Json/JsonCoding.h"
#include "Services/StoreFiles.h"

#include <QJsonDocument>

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace CliIO {

void write(const QByteArray &bytes)
{
    // Only buffers the bytes; callers that need them on screen at once call flush.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void write(const QString &text)
{
    write(text.toUtf8());
}

void print(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.append('\n');
    write(bytes);
}

void flush()
{
    std::fflush(stdout);
}

// The system's one pretty-printed JSON form (the same as its files), keys sorted so that the
// output is stable from run to run.
void printJson(const QJsonObject &object)
{
    write(Platform::Json::encodePretty(QJsonValue(object), true) + '\n');
}

void printJsonError(const QString &error, const QString &configurationError)
{
    QJsonObject object{{QStringLiteral("error"), error}};
    if (!configurationError.isEmpty())
        object.insert(QStringLiteral("configurationError"), configurationError);
    printJson(object);
}

void printJson(const QJsonArray &array)
{
    write(Platform::Json::encodePretty(QJsonValue(array), true) + '\n');
}

std::optional<unsigned char> readByte(const std::function<void()> &onInterrupted, int wakeFd)
{
    // Whatever was printed so far (a prompt, a menu) must be on screen before we wait for a key.
    flush();
    unsigned char byte = 0;
    for (;;) {
        if (wakeFd >= 0) {
            struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            // A timeout of -1 makes poll wait with no limit until standard input or the wake
            // descriptor is ready.
            if (::poll(fds, 2, -1) < 0) {
                // A poll failure other than an interrupting signal is treated like the end of
                // input.
                if (errno != EINTR)
                    return std::nullopt;
                if (onInterrupted)
                    onInterrupted();
                continue;
            }
            if (fds[1].revents & POLLIN) {
                char drained[64];
                // Reads everything waiting on the descriptor, so the same wake-up is not seen
                // again on the next poll.
                while (::read(wakeFd, drained, sizeof drained) > 0) {
                }
                if (onInterrupted)
                    onInterrupted();
                continue;
            }
            // Neither descriptor reported anything, so the code polls again. A hang-up or error on
            // standard input sets revents, and the read below then returns nothing.
            if (fds[0].revents == 0)
                continue;
        }
        // A single byte per read leaves everything after the line in the kernel, for the next
        // reader.
        const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        if (n == 1)
            return byte;
        if (n < 0 && errno == EINTR) {
            if (onInterrupted)
                onInterrupted();
            continue;
        }
        // n == 0 is the end of input; any other failure ends the read the same way.
        return std::nullopt;
    }
}

QScopeGuard<void (*)()> answerOnlyInJson(bool isJSON)
{
    StoreFiles::setLinesToStandardError(isJSON);
    // The unary + turns the capture-less lambda into the plain function pointer that the guard's
    // type requires.
    return QScopeGuard<void (*)()>(+[] { StoreFiles::setLinesToStandardError(false); });
}

namespace {

std::optional<QByteArray> readLineBytes()
{
    QByteArray line;
    bool readAny = false;
    while (const auto byte = readByte()) {
        // readAny tells an empty line ("\n" gives an empty array) apart from input that has ended
        // (nothing).
        readAny = true;
        if (*byte == '\n')
            break;
        line.append(char(*byte));
    }
    if (!readAny)
        return std::nullopt;
    // Handles CRLF endings, so "yes\r\n" becomes "yes".
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

}

std::optional<QString> readLine()
{
    const std::optional<QByteArray> line = readLineBytes();
    if (!line)
        return std::nullopt;
    return QString::fromUtf8(*line);
}

bool confirm(const QString &prompt)
{
    write(prompt);
    const auto answer = readLine();
    if (!answer)
        return false;
    const QString lowered = answer->toLower();
    // "Y", "Yes" and "YES" confirm. The line is not trimmed, so " y" declines.
    return lowered == u"y" || lowered == u"yes";
}

std::optional<QString> promptForText(const QString &prompt)
{
    write(prompt);
    const std::optional<QByteArray> line = readLineBytes();
    if (!line)
        return std::nullopt;
    // As a word of the command line.
    QString refusal;
    // The UTF-8 check runs on the raw bytes, before any trimming.
    const std::optional<QString> text = CliText::wordAsText(*line, &refusal);
    if (!text) {
        print(refusal);
        return std::nullopt;
    }
    const QString &answer = *text;
    qsizetype begin = 0;
    qsizetype end = answer.size();
    // Only spaces and tabs are trimmed: "  ~/Docs\t" becomes "~/Docs". A line of blanks alone
    // gives nothing.
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(answer.at(begin)))
        ++begin;
    while (end > begin && blank(answer.at(end - 1)))
        --end;
    if (begin == end)
        return std::nullopt;
    return answer.mid(begin, end - begin);
}

}
