/*
 * Hands out the one store writer of the process, made on first call.
 */
#include "State/StoreWriter.h"

StoreWriter &StoreWriter::shared()
{
    // Made once by a function-local static; never deleted.
    static StoreWriter *writer = new StoreWriter;
    return *writer;
}
