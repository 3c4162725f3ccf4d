/*
 * Gives the machine's shown name and the system version text, reading small system files on Linux.
 * machineName prefers a locked override, then PRETTY_HOSTNAME from /etc/machine-info, then the
 * host name without ".local"; systemVersionText takes PRETTY_NAME from the os-release files and
 * adds the kernel release. shellStyleValue is the one parser for these KEY=value files.
 */
#include "Platform/System/MachineInfo.h"

#include "Platform/Files/RegularFile.h"
#include "Platform/System/LockedValue.h"

#include <QFile>
#include <QSysInfo>

namespace Platform {

namespace {

// Optional inside the lock: nullopt means no override, while a set empty text is returned as it
// is.
LockedValue<std::optional<QString>> nameOverride;

QByteArray readSmallFile(const QString &path)
{
    QFile file;
    if (!openRegularFile(path, file, -1))
        return QByteArray();
    // Reads at most 64 KiB; a file that cannot be opened gives empty contents, which
    // shellStyleValue treats as a missing key.
    return file.read(64 * 1024);
}

} // namespace

namespace MachineInfoDetail {

QString shellStyleValue(const QByteArray &contents, const QByteArray &key)
{
    const QList<QByteArray> lines = contents.split('\n');
    for (const QByteArray &rawLine : lines) {
        const QByteArray line = rawLine.trimmed();
        // Lines are trimmed first, so leading spaces are allowed; the key must be followed at once
        // by '=', and the first matching line wins.
        if (!line.startsWith(key + '='))
            continue;
        const QByteArray raw = line.mid(key.size() + 1);
        QByteArray value;
        char quote = 0;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const char c = raw.at(i);
            // Quote characters are dropped and switch quoting on and off, so "a"'b' gives ab; a
            // backslash takes the next character literally except inside single quotes, where
            // 'a\b' stays a\b.
            if (quote == 0 && (c == '"' || c == '\'')) {
                quote = c;
            } else if (quote != 0 && c == quote) {
                quote = 0;
            } else if (c == '\\' && quote != '\'' && i + 1 < raw.size()) {
                value += raw.at(++i);
            } else {
                value += c;
            }
        }
        // Trimmed after unquoting, so spaces inside quotes at either end are lost too.
        return QString::fromUtf8(value).trimmed();
    }
    return QString();
}

} // namespace MachineInfoDetail

void setMachineNameOverride(const std::optional<QString> &name)
{
    nameOverride.set(name);
}

QString machineName()
{
    if (const std::optional<QString> set = nameOverride.get())
        return *set;
#ifdef Q_OS_LINUX
    const QString pretty =
        MachineInfoDetail::shellStyleValue(readSmallFile(QStringLiteral("/etc/machine-info")), "PRETTY_HOSTNAME");
    if (!pretty.isEmpty())
        return pretty;
#endif
    QString host = QSysInfo::machineHostName();
    if (host.endsWith(QLatin1String(".local")))
        host.chop(6);
    return host;
}

QString systemVersionText()
{
#ifdef Q_OS_LINUX
    QByteArray release = readSmallFile(QStringLiteral("/etc/os-release"));
    if (release.isEmpty())
        release = readSmallFile(QStringLiteral("/usr/lib/os-release"));
    QString name = MachineInfoDetail::shellStyleValue(release, "PRETTY_NAME");
    if (name.isEmpty())
        name = QSysInfo::prettyProductName();
    const QString kernel = QSysInfo::kernelVersion();
    // An empty kernel release leaves the name without its parenthesis.
    return kernel.isEmpty() ? name : QStringLiteral("%1 (Kernel %2)").arg(name, kernel);
#else
    return QStringLiteral("Version %1").arg(QSysInfo::productVersion());
#endif
}

}
