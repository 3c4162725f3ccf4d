#pragma once

#include "State/SerialWorker.h"

#include <atomic>
#include <functional>
#include <type_traits>

// The worker on which the window's moves run: to the Trash (TrashAction) and into folders (the
// organiser). A move works on the drive item after item and may wait on it all along, so none is
// made on the window's thread, which keeps drawing and answering meanwhile. Moves run one at a
// time, in the order they were asked for. Each asks for the activity entry of what it moved
// itself, on the store writer, before it ends: the entry is written also when the screen that
// asked is gone by then. The screen learns the outcome through the future.
//
// Its thread is started by the window's thread whenever a move comes to an idle mover, and goes
// once idle: a move works with the rights of the thread that asked for it, as it did when it ran
// there, and no thread waits for moves that seldom come.
//
// The end of the program stops the moves under way between two items, never in the middle of
// one, and waits for them within its bound before the last writes, so that what moved is
// recorded.
class WindowMoves : public SerialWorker
{
public:
    // Asked between two items: true once the move is to stop there.
    using StopAsked = std::function<bool()>;

    // The mover of the process, made on first use and never destroyed (SerialWorker).
    static WindowMoves &shared();

    // Runs `move(stopAsked)` once every move asked for before it has ended.
    template <typename Move>
    auto start(Move move) -> QFuture<std::invoke_result_t<Move, const StopAsked &>>
    {
        StopAsked stopAsked = [this, asked = m_stops.load()] { return m_stops.load() != asked; };
        return post([move = std::move(move), stopAsked = std::move(stopAsked)] { return move(stopAsked); });
    }

    // Every move asked for so far stops after the item in hand; those asked for later do not.
    void stopUnderWay() { ++m_stops; }

private:
    WindowMoves() : SerialWorker(Thread::startedEach) { }

    std::atomic<quint64> m_stops = 0;
};
