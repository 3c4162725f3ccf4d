/*
 * Builds a widget for one recommended folder: a symbol tile, the name over a wrapped description,
 * a "Not found" badge and a switch. The constructor lays out the row and connects the switch to
 * the view model's setFolderEnabled, passing the id kept in m_id. update then refreshes the texts,
 * the badge and the switch from a fresh copy of the folder. When the switch state has changed,
 * update fades the tile to its new colours.
 */
#include "Views/Backup/RecommendedFolderRow.h"

#include "Components/SwitchToggle.h"
#include "Components/Ui.h"
#include "Views/Backup/ProtectedItemsVM.h"
#include "Views/Backup/SymbolTile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>

using Theme::Color;
using Theme::TextStyle;

RecommendedFolderRow::RecommendedFolderRow(ProtectedItemsVM &viewModel, const RecommendedFolder &folder,
                                           QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_id(folder.id)
{
    setObjectName(QStringLiteral("recommendedRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(14);
    m_tile = new SymbolTile;
    row->addWidget(m_tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = Ui::label(folder.name, TextStyle::subheadline, Color::label, QFont::Medium);
    m_name->setObjectName(QStringLiteral("folderName"));
    m_description = Ui::label(folder.description, TextStyle::caption, Color::secondaryLabel);
    m_description->setWordWrap(true);
    texts->addWidget(m_name);
    texts->addWidget(m_description);
    row->addLayout(texts, 1);

    auto *badge = Ui::panel(Theme::color(Color::secondaryLabel, 0.1), 6);
    badge->setObjectName(QStringLiteral("notFound"));
    auto *badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(8, 3, 8, 3);
    badgeLayout->addWidget(Ui::label(tr("Not found"), TextStyle::caption, Color::secondaryLabel));
    m_notFound = badge;
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(badge, 0, Qt::AlignVCenter);

    m_switch = new SwitchToggle;
    m_switch->setObjectName(QStringLiteral("folderSwitch"));
    m_switch->setAccessibleName(folder.name);
    row->addWidget(m_switch);
    // The row keeps only the id, so the view model is always told which folder changed, never
    // handed a copy that could be stale.
    connect(m_switch, &SwitchToggle::toggled, this, [this](bool on) { m_viewModel.setFolderEnabled(m_id, on); });
    // The icon has to be set here, because setTile later reads it back through m_tile->icon() and
    // changes only the colours.
    m_tile->set(folder.icon,
                folder.isEnabled ? Theme::color(Color::accent, 0.12) : Theme::color(Color::secondaryLabel, 0.07),
                folder.isEnabled ? Theme::color(Color::accent) : Theme::color(Color::secondaryLabel));
    update(folder);
}

void RecommendedFolderRow::update(const RecommendedFolder &folder)
{
    // The disk is checked on every update. A missing folder gets a grey name and the "Not found"
    // badge.
    const bool exists = folder.exists();
    Ui::setLabelColor(m_name, exists ? Color::label : Color::secondaryLabel);
    m_name->setText(folder.name);
    m_description->setText(folder.description);
    m_notFound->setVisible(!exists);
    // The old switch state is read before setChecked so the change can be detected below.
    const bool wasOn = m_switch->isChecked();
    {
        // The blocker stops setChecked from emitting toggled. Otherwise the value that just came
        // from the view model would be sent straight back to setFolderEnabled.
        const QSignalBlocker block(m_switch);
        m_switch->setChecked(folder.isEnabled);
    }
    m_switch->update();
    // The tile fades only when the state flipped. For example, a switch that was off with
    // isEnabled true gives animated = true, while an unchanged state sets the colours at once.
    setTile(folder.isEnabled, wasOn != folder.isEnabled);
}

QWidget *RecommendedFolderRow::switchControl() const
{
    return m_switch;
}

void RecommendedFolderRow::setTile(bool enabled, bool animated)
{
    const QString icon = m_tile->icon();
    const QColor fillTo = enabled ? Theme::color(Color::accent, 0.12) : Theme::color(Color::secondaryLabel, 0.07);
    const QColor tintTo = enabled ? Theme::color(Color::accent) : Theme::color(Color::secondaryLabel);
    if (!animated) {
        m_tile->set(icon, fillTo, tintTo);
        return;
    }
    // The fade starts from the other state's colours. Going to enabled, it starts from the grey
    // 0.07 fill and the grey tint.
    const QColor fillFrom = enabled ? Theme::color(Color::secondaryLabel, 0.07) : Theme::color(Color::accent, 0.12);
    const QColor tintFrom = enabled ? Theme::color(Color::secondaryLabel) : Theme::color(Color::accent);
    // The animation is parented to the row and deleted when it stops, so a fade that is still
    // running ends with the row.
    auto *anim = new QVariantAnimation(this);
    anim->setDuration(200);
    anim->setEasingCurve(QEasingCurve::InOutQuad);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    // Each channel moves linearly with t. At t = 0.5, alphas of 0.07 and 0.12 give 0.095.
    auto mix = [](const QColor &a, const QColor &b, double t) {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    };
    // The colours are captured by value, so every step recolours the tile from the same start and
    // end values.
    connect(anim, &QVariantAnimation::valueChanged, this, [=, this](const QVariant &v) {
        const double t = v.toDouble();
        m_tile->set(icon, mix(fillFrom, fillTo, t), mix(tintFrom, tintTo, t));
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}
