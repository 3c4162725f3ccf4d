#include "Views/Backup/ProtectedItemsView.h"

#include "Components/Card.h"
#include "Components/MessageBoxes.h"
#include "State/AppState.h"
#include "Components/SectionHeader.h"
#include "Components/SwitchToggle.h"
#include "Components/Ui.h"

#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

using Theme::Color;
using Theme::TextStyle;

// The 36-point rounded square behind a folder's symbol.
class SymbolTile : public QWidget
{
public:
    explicit SymbolTile(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(36, 36);
        m_symbol = new AppPlatform::SymbolView(QString(), 18, QColor(), this);
        m_symbol->setGeometry(9, 9, 18, 18);
    }
    void set(const QString &icon, const QColor &fill, const QColor &tint)
    {
        m_icon = icon;
        m_fill = fill;
        m_symbol->setSymbolName(icon);
        m_symbol->setColor(tint);
        update();
    }
    QString icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, m_fill);
    }

private:
    AppPlatform::SymbolView *m_symbol = nullptr;
    QString m_icon;
    QColor m_fill;
};

namespace {
QWidget *rowSeparator()
{
    return Ui::divider(Theme::color(Color::secondaryLabel, 0.08));
}
}

RecommendedFolderRow::RecommendedFolderRow(AppState &state, const RecommendedFolder &folder, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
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
    connect(m_switch, &SwitchToggle::toggled, this, [this](bool on) {
        QList<RecommendedFolder> folders = m_state.recommendedFolders();
        for (RecommendedFolder &f : folders) {
            if (f.id == m_id && f.isEnabled != on) {
                f.isEnabled = on;
                m_state.setRecommendedFolders(folders);
                return;
            }
        }
    });
    m_tile->set(folder.icon,
                folder.isEnabled ? Theme::color(Color::accent, 0.12) : Theme::color(Color::secondaryLabel, 0.07),
                folder.isEnabled ? Theme::color(Color::accent) : Theme::color(Color::secondaryLabel));
    update(folder);
}

void RecommendedFolderRow::update(const RecommendedFolder &folder)
{
    const bool exists = folder.exists();
    Ui::setLabelColor(m_name, exists ? Color::label : Color::secondaryLabel);
    m_name->setText(folder.name);
    m_description->setText(folder.description);
    m_notFound->setVisible(!exists);
    const bool wasOn = m_switch->isChecked();
    {
        const QSignalBlocker block(m_switch);
        m_switch->setChecked(folder.isEnabled);
    }
    m_switch->update();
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
    const QColor fillFrom = enabled ? Theme::color(Color::secondaryLabel, 0.07) : Theme::color(Color::accent, 0.12);
    const QColor tintFrom = enabled ? Theme::color(Color::secondaryLabel) : Theme::color(Color::accent);
    auto *anim = new QVariantAnimation(this);
    anim->setDuration(200);
    anim->setEasingCurve(QEasingCurve::InOutQuad);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    auto mix = [](const QColor &a, const QColor &b, double t) {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    };
    connect(anim, &QVariantAnimation::valueChanged, this, [=, this](const QVariant &v) {
        const double t = v.toDouble();
        m_tile->set(icon, mix(fillFrom, fillTo, t), mix(tintFrom, tintTo, t));
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

ProtectedItemsView::ProtectedItemsView(AppState &state, const NotBackedUp &notBackedUp, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_notBackedUp(notBackedUp)
{
    QVBoxLayout *column = Ui::scrollingColumn(this, 32, 28);

    auto *reset =
        Ui::button(tr("Reset to Defaults"), Ui::ButtonStyle::bordered, QStringLiteral("arrow.counterclockwise"));
    reset->setObjectName(QStringLiteral("resetToDefaults"));
    m_reset = reset;
    connect(reset, &QPushButton::clicked, this, &ProtectedItemsView::requestReset);
    column->addLayout(Ui::screenHeader(
        tr("Choose What to Protect"),
        Ui::subtitle(tr("Sorvane recommends common folders below. You can also add your own custom folders.")), 6, reset,
        Qt::AlignTop));

    auto *recommended = new QVBoxLayout;
    recommended->setSpacing(10);
    recommended->addWidget(new SectionHeader(QStringLiteral("Recommended Folders"), QStringLiteral("star.fill"),
                                             Theme::color(Color::accent)));
    m_recommendedCard = new Card;
    m_recommendedCard->setObjectName(QStringLiteral("recommendedCard"));
    m_recommendedRows = new QVBoxLayout(m_recommendedCard);
    m_recommendedRows->setContentsMargins(0, 0, 0, 0);
    m_recommendedRows->setSpacing(0);
    recommended->addWidget(m_recommendedCard);
    column->addLayout(recommended);

    auto *custom = new QVBoxLayout;
    custom->setSpacing(10);
    auto *customHeader = new SectionHeader(QStringLiteral("Custom Folders"), QStringLiteral("folder.badge.plus"),
                                           Theme::color(Color::purple));
    auto *add = Ui::button(tr("Add Folder"), Ui::ButtonStyle::bordered, QStringLiteral("plus.circle.fill"));
    add->setObjectName(QStringLiteral("addFolder"));
    m_add = add;
    connect(add, &QPushButton::clicked, this, [this] { m_state.pickCustomFolder(); });
    customHeader->setAction(add);
    custom->addWidget(customHeader);
    m_customBlock = new QVBoxLayout;
    m_customBlock->setSpacing(0);
    custom->addLayout(m_customBlock);
    column->addLayout(custom);

    column->addWidget(Ui::divider());

    auto *never = new QVBoxLayout;
    never->setSpacing(12);
    never->addWidget(new SectionHeader(tr("What Sorvane does not back up")));
    auto *neverRows = new QVBoxLayout;
    neverRows->setSpacing(8);
    for (const auto &[title, detail] : m_notBackedUp) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("notBackedUpRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        auto *mark = Ui::symbol(QStringLiteral("xmark.circle"), 14, Theme::color(Color::secondaryLabel));
        mark->setFixedWidth(18);
        rowLayout->addWidget(mark, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(Ui::label(title, TextStyle::subheadline, Color::label, QFont::Medium));
        auto *d = Ui::label(detail, TextStyle::caption, Color::secondaryLabel);
        d->setWordWrap(true);
        texts->addWidget(d);
        rowLayout->addLayout(texts, 1);
        neverRows->addWidget(row);
    }
    never->addLayout(neverRows);
    column->addLayout(never);
    column->addStretch(1);

    // Only the folder lists redraw the screen; a running backup's progress must not.
    connect(&m_state, &AppState::recommendedFoldersChanged, this, &ProtectedItemsView::refresh);
    connect(&m_state, &AppState::customSourcesChanged, this, &ProtectedItemsView::refresh);
    refresh();
}

QWidget *ProtectedItemsView::customSourceRow(const BackupSource &source)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("customRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(14);
    auto *tile = new SymbolTile;
    tile->set(QStringLiteral("folder.fill"), Theme::color(Color::purple, 0.1), Theme::color(Color::purple));
    layout->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = Ui::elidedLabel(source.displayName(), TextStyle::subheadline, Qt::ElideMiddle, Theme::Color::label,
                                 QFont::Medium);
    name->setObjectName(QStringLiteral("customName"));
    texts->addWidget(name);
    const QString path = source.url.toLocalFile();
    texts->addWidget(Ui::elidedLabel(path, TextStyle::caption, Qt::ElideMiddle, Color::secondaryLabel));
    layout->addLayout(texts, 1);
    auto *remove = Ui::removeButton(20);
    m_removeButtons << remove;
    const BackupSource copy = source;
    connect(remove, &QPushButton::clicked, this, [this, copy] { m_state.removeCustomSource(copy); });
    layout->addWidget(remove);
    return row;
}

void ProtectedItemsView::requestReset()
{
    // A window-modal sheet that does not block: the flag is true exactly while it is shown.
    QPushButton *reset = nullptr;
    QPushButton *cancel = nullptr;
    QMessageBox *box = Ui::confirmationBox(
        this, tr("Reset to Defaults"),
        tr("This will re-enable Desktop, Documents, and Pictures, and remove any custom folders."), tr("Reset"), &reset,
        &cancel);
    box->setObjectName(QStringLiteral("resetConfirmation"));
    reset->setObjectName(QStringLiteral("confirmReset"));
    cancel->setObjectName(QStringLiteral("cancelReset"));
    connect(reset, &QPushButton::clicked, this, [this] { m_state.resetToDefaults(); });
    connect(box, &QDialog::finished, this, [this] { m_showResetAlert = false; });
    m_showResetAlert = true;
    box->open();
}

void ProtectedItemsView::refresh()
{
    const QList<RecommendedFolder> folders = m_state.recommendedFolders();
    bool sameRows = folders.size() == m_rows.size();
    for (int i = 0; sameRows && i < folders.size(); ++i)
        sameRows = m_rows.at(i)->folderId() == folders.at(i).id;
    if (sameRows) {
        for (int i = 0; i < folders.size(); ++i)
            m_rows.at(i)->update(folders.at(i));
    } else {
        Ui::clearLayoutLater(m_recommendedRows);
        m_rows.clear();
        for (int i = 0; i < folders.size(); ++i) {
            if (i > 0)
                m_recommendedRows->addWidget(rowSeparator());
            auto *row = new RecommendedFolderRow(m_state, folders.at(i));
            m_rows.append(row);
            m_recommendedRows->addWidget(row);
        }
    }

    const QList<BackupSource> custom = m_state.customSources();
    QList<QUuid> ids;
    for (const BackupSource &s : custom)
        ids << s.id;
    if (m_customBuilt && ids == m_customIds) {
        orderTabs();
        return;
    }
    m_customBuilt = true;
    m_customIds = ids;
    Ui::clearLayoutLater(m_customBlock);
    m_removeButtons.clear();
    if (custom.isEmpty()) {
        auto *box = Ui::panel(Theme::color(Color::controlBackground, 0.5), 10, Theme::color(Color::secondaryLabel, 0.1));
        box->setObjectName(QStringLiteral("noCustomFolders"));
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(14, 14, 14, 14);
        layout->addWidget(Ui::symbol(QStringLiteral("folder.badge.plus"), 16, Theme::color(Color::secondaryLabel)));
        auto *text = Ui::label(tr("No custom folders yet. Click \"Add Folder\" to include any folder from your Mac."),
                           TextStyle::subheadline, Color::secondaryLabel);
        text->setWordWrap(true);
        layout->addWidget(text, 1);
        m_customBlock->addWidget(box);
        orderTabs();
        return;
    }
    auto *card = new Card;
    card->setObjectName(QStringLiteral("customCard"));
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < custom.size(); ++i) {
        if (i > 0)
            rows->addWidget(rowSeparator());
        rows->addWidget(customSourceRow(custom.at(i)));
    }
    m_customBlock->addWidget(card);
    orderTabs();
}

// Rows made after the buttons would otherwise come last in the Tab order, whatever their place
// on the screen: the order is laid down again after every rebuild.
void ProtectedItemsView::orderTabs()
{
    QList<QWidget *> chain{m_reset};
    for (RecommendedFolderRow *row : std::as_const(m_rows))
        chain << row->switchControl();
    chain << m_add;
    for (const QPointer<QWidget> &remove : std::as_const(m_removeButtons))
        if (remove)
            chain << remove;
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}
