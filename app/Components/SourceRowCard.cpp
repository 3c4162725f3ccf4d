/*
 * Lays out one folder card in a single row: a tinted badge, then a column of name and path that
 * takes all the spare width, then a remove button only when a remove callback was given. A click
 * on that button calls the callback. The card keeps its own copy of the source for source().
 */
#include "Components/SourceRowCard.h"

#include "Components/ElidedLabel.h"
#include "Components/SymbolBadge.h"
#include "Components/Ui.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

SourceRowCard::SourceRowCard(const BackupSource &source, std::function<void()> onRemove, QWidget *parent)
    : Card(0.5, Edge::hairline, parent)
    , m_source(source)
    , m_onRemove(std::move(onRemove))
{

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    row->addWidget(new SymbolBadge(source.icon(), Theme::color(Theme::Color::accent), 40, 0, this));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = Ui::elidedLabel(source.displayName(), Theme::TextStyle::title3, Qt::ElideRight, Theme::Color::label,
                                 QFont::Medium);
    name->setObjectName(QStringLiteral("sourceName"));
    // A local URL shows as its file path and any other as the URL's text; one trailing slash is
    // dropped unless the path is only "/", so "/data/photos/" shows as "/data/photos".
    QString path = source.url.isLocalFile() ? source.url.toLocalFile() : source.url.toString();
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    auto *pathLabel =
        Ui::elidedLabel(path, Theme::TextStyle::subheadline, Qt::ElideMiddle, Theme::Color::secondaryLabel);
    pathLabel->setObjectName(QStringLiteral("sourcePath"));
    texts->addWidget(name);
    texts->addWidget(pathLabel);
    row->addLayout(texts, 1);

    if (m_onRemove) {
        m_remove =
            Ui::symbolButton(QStringLiteral("minus.circle.fill"), 18, Theme::color(Theme::Color::red, 0.7), this);
        m_remove->setObjectName(QStringLiteral("removeButton"));
        m_remove->setToolTip(tr("Remove"));
        // The callback is checked again at click time, since m_onRemove can be replaced after the
        // button exists.
        connect(m_remove, &QPushButton::clicked, this, [this] {
            if (m_onRemove)
                m_onRemove();
        });
        row->addWidget(m_remove);
    }
}
