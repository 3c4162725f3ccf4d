#pragma once

#include "Models/HealthScore.h"

#include <QColor>

namespace Ui {

// The colour of a health grade, wherever the grade is shown: green for A through red for F.
QColor gradeColor(HealthScore::Grade grade);

}
