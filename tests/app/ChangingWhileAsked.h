#pragma once

#include "Platform/DialogProvider.h"

#include <functional>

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
};
