/*
 * Makes the process's single mover on first use and never frees it.
 */
#include "State/WindowMoves.h"

WindowMoves &WindowMoves::shared()
{
    static WindowMoves *moves = new WindowMoves;
    return *moves;
}
