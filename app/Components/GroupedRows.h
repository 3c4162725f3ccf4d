#pragma once

#include <Qt>

// The roles every grouped list answers, whatever its items: the delegates that paint heading
// rows read them without knowing the model.
namespace GroupedRows {
enum Role {
    IsHeadingRole = Qt::UserRole + 1,
    FirstInGroupRole, // the item is its group's first
    LastInGroupRole,  // the item is its group's last
    FirstItemRole,    // where a list's own roles begin
};
}
