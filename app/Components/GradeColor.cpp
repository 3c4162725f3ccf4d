/*
 * Maps each health grade to its theme colour.
 */
#include "Components/GradeColor.h"

#include "Platform/Theme.h"

namespace Ui {

QColor gradeColor(HealthScore::Grade grade)
{
    switch (grade) {
    case HealthScore::Grade::a:
        return Theme::color(Theme::Color::green);
    case HealthScore::Grade::b:
        return Theme::color(Theme::Color::mint);
    case HealthScore::Grade::c:
        return Theme::color(Theme::Color::blue);
    case HealthScore::Grade::d:
        return Theme::color(Theme::Color::orange);
    case HealthScore::Grade::f:
        return Theme::color(Theme::Color::red);
    }
    // Reached only by a value outside the five listed grades, which falls back to red, the colour
    // of F.
    return Theme::color(Theme::Color::red);
}

}
