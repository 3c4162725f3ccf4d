#pragma once

#include "Components/DialogProvider.h"
#include "Services/BackupConfigStore.h"

#include <QFile>
#include <QtTest>

#include <functional>
#include <memory>

// Answers as the scripted provider does, after doing what the user did while the question was
// open: the moves must hold against a change made between the question and the answer.
class ChangingWhileAsked : public AppPlatform::ScriptedDialogProvider
{
public:
    std::function<void()> whileAsked;

    std::optional<int> runConfirmation(const AppPlatform::ConfirmationRequest &request, QWidget *parent) override
    {
        if (whileAsked)
            whileAsked();
        return ScriptedDialogProvider::runConfirmation(request, parent);
    }

    // One that, while asked, puts a link to `target` where the folder `folder` was (the folder
    // itself kept aside as "<folder>.listed"), and then answers `answer`; an empty `folder`
    // changes nothing.
    static std::unique_ptr<ChangingWhileAsked> swappingForLink(const QString &folder, const QString &target, int answer)
    {
        auto provider = std::make_unique<ChangingWhileAsked>();
        provider->confirmationAnswers.append(answer);
        provider->whileAsked = [folder, target] {
            if (folder.isEmpty())
                return;
            QVERIFY(QFile::rename(folder, folder + ".listed"));
            QVERIFY(QFile::link(target, folder));
        };
        return provider;
    }

    // One that, while asked, has the command-line tool save `change` to config.json, as its
    // "config" command does, and then answers `answer`. The window gets no turn of its event
    // loop in between: it has not heard of the change when the answer comes.
    static std::unique_ptr<ChangingWhileAsked> toolSaving(std::function<void(AppConfiguration &)> change, int answer)
    {
        auto provider = std::make_unique<ChangingWhileAsked>();
        provider->confirmationAnswers.append(answer);
        provider->whileAsked = [change] {
            QVERIFY(BackupConfigStore::shared().update([&](AppConfiguration &configuration) {
                change(configuration);
                return true;
            }));
        };
        return provider;
    }
};
