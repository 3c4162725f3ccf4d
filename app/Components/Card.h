#pragma once

#include "Components/Panel.h"

// A card: content grouped on the control background in a rectangle with rounded corners,
// edged with a hairline so it still stands apart where its fill is close to the window's. A
// card set on a busier background is filled more faintly; one that stands alone, such as a
// waiting note, may go without the edge.
class Card : public Panel
{
    Q_OBJECT

public:
    enum class Edge { hairline, none };

    explicit Card(QWidget *parent = nullptr);
    explicit Card(qreal fillOpacity, Edge edge = Edge::hairline, QWidget *parent = nullptr);
};
