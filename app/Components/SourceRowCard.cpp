#include "Components/SourceRowCard.h"

#include "Platform/SymbolIcons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

SymbolBadge::SymbolBadge(const QString &symbol, const QColor &color, int diameter, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_color(color), m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    setProperty("symbolName", symbol);
}

void SymbolBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withOpacity(m_color, 0.1));
    p.drawEllipse(rect());
    const int s = qRound(m_diameter * 0.45);
    const QPixmap pm = AppPlatform::Symbols::pixmap(m_symbol, s, m_color, devicePixelRatioF());
    p.drawPixmap((width() - s) / 2, (height() - s) / 2, pm);
}

SourceRowCard::SourceRowCard(const BackupSource &source, std::function<void()> onRemove, QWidget *parent)
    : Ui::RoundedPanel(parent), m_source(source), m_onRemove(std::move(onRemove))
{
    setRadius(12);
    setFill(Theme::color(Theme::Color::controlBackground, 0.5));
    setOutline(Theme::color(Theme::Color::secondaryLabel, 0.1), 1);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    row->addWidget(new SymbolBadge(source.icon(), Theme::color(Theme::Color::accent), 40, this));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = Ui::elidedLabel(source.displayName(), Theme::TextStyle::title3, Qt::ElideRight,
                                 Theme::Color::label, QFont::Medium);
    name->setObjectName(QStringLiteral("sourceName"));
    QString path = source.url.isLocalFile() ? source.url.toLocalFile() : source.url.toString();
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    auto *pathLabel = Ui::elidedLabel(path, Theme::TextStyle::subheadline, Qt::ElideMiddle,
                                      Theme::Color::secondaryLabel);
    pathLabel->setObjectName(QStringLiteral("sourcePath"));
    texts->addWidget(name);
    texts->addWidget(pathLabel);
    row->addLayout(texts, 1);

    if (m_onRemove) {
        m_remove = Ui::symbolButton(QStringLiteral("minus.circle.fill"), Theme::color(Theme::Color::red, 0.7), 18, this);
        m_remove->setObjectName(QStringLiteral("removeButton"));
        m_remove->setToolTip(tr("Remove"));
        connect(m_remove, &QPushButton::clicked, this, [this] {
            if (m_onRemove)
                m_onRemove();
        });
        row->addWidget(m_remove);
    }
}
