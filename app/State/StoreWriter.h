#pragma once

#include "State/SerialWorker.h"

// The one worker that writes the stores (config.json, the activity log) for the windowed
// application. A write may wait for the other program's lock as long as that program holds it,
// so none is made on the window's thread, which must keep drawing and answering meanwhile.
// Writes run one at a time, in the order they were asked for: a change asked after another
// never lands before it. The activity log's screen reads the log here too, so that it finds
// every entry asked for before it.
class StoreWriter : public SerialWorker
{
public:
    // The writer of the process, made on first use and never destroyed: a write still waiting
    // for a lock when the program ends must not hold the end up past its bound (the file it was
    // to replace stays whole).
    static StoreWriter &shared();

private:
    StoreWriter() = default;
};
