#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace brimlark {

// One desk tool as the toolbar offers it: its button's symbol and name, the
// view its popover shows and how that view's controller is made. The desk
// tools make one for each row of their table; the toolbar only reads them.
class DeskToolEntry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the desk tools from their table")
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    // The QML file of the popover's view; it takes a `controller`.
    Q_PROPERTY(QUrl content READ content CONSTANT)
    // Opened again when the program is reopened while the screen ruler shows.
    Q_PROPERTY(bool reopensWithRuler READ reopensWithRuler CONSTANT)

public:
    using MakeController = std::function<QObject *(QObject *owner)>;

    struct Row
    {
        QString symbol;
        QString name;
        QUrl content;
        bool reopensWithRuler = false;
        MakeController makeController;
    };

    explicit DeskToolEntry(Row row, QObject *parent = nullptr);

    const QString &symbol() const { return m_row.symbol; }
    const QString &name() const { return m_row.name; }
    const QUrl &content() const { return m_row.content; }
    bool reopensWithRuler() const { return m_row.reopensWithRuler; }

    // A controller for one opening of the popover, owned by (and gone with)
    // `owner`; null when the tool has none to make.
    Q_INVOKABLE QObject *makeController(QObject *owner) const;

private:
    Row m_row;
};

} // namespace brimlark
