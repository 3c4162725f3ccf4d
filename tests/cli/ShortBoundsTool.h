#pragma once

// A test program that is also the tool: started with "--tool" and the tool's arguments, it runs
// them as `sorvane` would, its stores' lock bounds shortened so that a test outlasts them within
// seconds. The tool itself reads no setting that changes them.

#include "Services/StoreLock.h"
#include "ToolProcess.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

#include <optional>

namespace ShortBoundsTool {

// The tool's status when the program was started as the tool, else nothing.
inline std::optional<int> runIfAsked(int argc, char **argv, qint64 boundMs)
{
    if (argc < 2 || qstrcmp(argv[1], "--tool") != 0)
        return std::nullopt;
    StoreLock::shortenBoundsForTesting(boundMs);
    argv[1] = argv[0];
    return ToolProcess::run(argc - 1, argv + 1);
}

// The arguments that start this test program as the tool with `arguments`.
inline QStringList arguments(const QStringList &toolArguments)
{
    return QStringList{QStringLiteral("--tool")} + toolArguments;
}

}
