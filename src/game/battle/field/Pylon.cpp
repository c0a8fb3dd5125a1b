/*
 * Sets a point up hidden and without collision checks, and sizes its range node to twice the
 * range.
 */
#include "game/battle/field/Pylon.h"

#include "game/battle/field/CsbPlayer.h"
#include "game/widgets/ScreenHelpers.h"

Pylon::Pylon(Record record, CsbPlayer* csb) : FieldObject(std::move(record), csb), rangeNode(requireChild(csb, "range"))
{
    enableCollisionCheck(false);
    setVisible(false);
}

void Pylon::setRange(float value)
{
    range = value;
    rangeNode->setSize({2 * range, 2 * range});
}
