#pragma once

#include "Models/BackupProblem.h"
#include "Platform/Files/FileSyncPipeline.h"
#include "Platform/Folders/ConfinedTree.h"
#include "Platform/Text/PathText.h"
#include "Platform/Text/SystemError.h"
#include "Platform/Walks/ByteSum.h"
#include "Services/BackupRunner.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <atomic>

// The run's own record of what it told the engine, so that the report can be built without
// waiting for the main thread: only the run changes the engine's progress while it goes on.
// Files still being synced beside the copy are told of once named, and what happens meanwhile
// waits its turn behind them (`syncs`), so that the engine and the report hear of everything in
// the copy's order.
struct BackupRunner::Tally
{
    explicit Tally(BackupEngine::RunLink &link) : engine(link) { }

    BackupEngine::RunLink &engine;
    qint64 filesCopied = 0;
    qint64 filesSkipped = 0;
    qint64 bytesCopied = 0;
    // Every byte of the files the run wrote, counted once each file's data is written (not
    // lessened by a folder that could not be named): what a flush meanwhile stores for sure.
    std::atomic<qint64> bytesWritten{0};
    QStringList errors;
    QList<BackupProblem::Kind> kinds;
    QString failureReason; // the words of the first problem that failed the run
    Platform::FileSyncPipeline syncs;
    // What was copied into each folder the run made unseen (by its path), until it takes its
    // name: a folder that cannot keeps none of it, and the counts must not say otherwise.
    struct Unseen
    {
        qint64 files = 0;
        qint64 bytes = 0;
    };
    QHash<QByteArray, Unseen> unseen;
    QList<QByteArray> keptNewFolders; // right in "Personal Files", named as the run's new folders are

    // `unseenPlace`: the unseen folder the copy lies in (Platform::ConfinedTree::unseenPlace()), if any.
    void copied(qint64 size, const QString &name, const QByteArray &unseenPlace)
    {
        bytesWritten.fetch_add(size, std::memory_order_relaxed);
        syncs.then([this, size, name, unseenPlace] {
            ++filesCopied;
            bytesCopied = ByteSum::add(bytesCopied, size);
            if (!unseenPlace.isEmpty()) {
                Unseen &held = unseen[unseenPlace];
                ++held.files;
                held.bytes = ByteSum::add(held.bytes, size);
            }
            engine.incrementCopied(size, name);
        });
    }
    void skipped()
    {
        syncs.then([this] {
            ++filesSkipped;
            engine.incrementSkipped();
        });
    }
    void problem(BackupProblem::Kind kind, const QString &text)
    {
        syncs.then([this, kind, text] {
            errors << text;
            kinds << kind;
            engine.appendError(text);
        });
    }
    // A problem that fails the run, `why` in the words the run then fails with.
    void failure(BackupProblem::Kind kind, const QString &text, const QString &why)
    {
        syncs.then([this, kind, text, why] {
            if (failureReason.isEmpty())
                failureReason = why;
            problem(kind, text);
        });
    }
    // A write the destination did not take (system error `errorNumber`), of an item or of the
    // run's own files: `kind` tells which. It fails the run whatever the reason: the copy knows
    // it was the destination's side that refused, and a reason not foreseen must not pass. An
    // item of the sources is named, with its place in the copy, so that the user can see to it.
    void notWritten(BackupProblem::Kind kind, int errorNumber, const QString &text, const QString &item = QString(),
                    const QString &place = QString())
    {
        failure(kind, text, BackupProblem::failureWords(kind, errorNumber, item, place));
    }
    // What a link the run removed from its own tree adds to the run's problems.
    Platform::ConfinedTree::LinkRemoved linkRemoved()
    {
        return [this](const QByteArray &path, const QByteArray &target) {
            problem(BackupProblem::Kind::linkRemoved, removedLinkText(path, target));
        };
    }
    // A mount in the run's tree, left alone: a problem of its own kind (ConfinedTree's
    // kMountInTheWay), told once however many items of the sources would have gone below it.
    // What lies below it is not in the backup, so the run failed.
    void mountLeftAlone(const QByteArray &path)
    {
        const QString text = mountLeftAloneText(path);
        failure(BackupProblem::Kind::mountLeftAlone, text, text);
    }
    Platform::ConfinedTree::MountLeftAlone mountsLeftAlone()
    {
        return [this](const QByteArray &path) { mountLeftAlone(path); };
    }
    // A folder the run made unseen took its name (errorNumber 0), or could not: then what was
    // copied into it is not in the backup, whatever the reason, and counts as left out.
    void folderNamed(const QByteArray &path, int errorNumber)
    {
        syncs.then([this, path, errorNumber] {
            const Unseen lost = unseen.take(path);
            if (errorNumber == 0)
                return;
            filesCopied -= lost.files;
            filesSkipped += lost.files;
            bytesCopied = std::max<qint64>(0, bytesCopied - lost.bytes);
        });
        if (errorNumber == 0)
            return;
        const QString place = QFile::decodeName(path);
        notWritten(BackupProblem::Kind::notWritten, errorNumber,
                   QStringLiteral("Cannot name ") + place + QStringLiteral(": ") + Platform::errorText(errorNumber)
                       + QStringLiteral(" (nothing copied into it is kept)"),
                   Platform::lastPathComponent(place), place);
    }
    // Where the run looks after itself: its links, its mounts and its new folders.
    void watch(Platform::ConfinedTree &tree)
    {
        tree.onLinkRemoved(linkRemoved());
        tree.onMountLeftAlone(mountsLeftAlone());
        tree.onFolderNamed([this](const QByteArray &path, int errorNumber) { folderNamed(path, errorNumber); });
    }
};
