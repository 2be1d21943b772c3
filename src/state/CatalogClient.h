#pragma once

#include "model/AppFinder.h"
#include "state/ViewModelClient.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <optional>

namespace brimlark {

// A controller that edits the catalog its view hands it
// (`catalog: viewModel.catalog`) and reads the rest from the view model.
// Without a catalog its edits do nothing. A new catalog drops every
// connection the old one had to the controller; the controller connects to
// the new one in catalogBound().
//
// Views name a folder to an operation by its id (UUID text), never by a
// copy of it: the operation resolves the id here once and acts on the
// catalog's folder as it is now.
class CatalogClient : public ViewModelClient
{
    Q_OBJECT
    Q_PROPERTY(brimlark::AppFinder *catalog READ catalog WRITE setCatalog NOTIFY catalogChanged)

public:
    using ViewModelClient::ViewModelClient;

    AppFinder *catalog() const { return m_catalog; }
    void setCatalog(AppFinder *catalog);

    // The catalog's folder of that id; none without a catalog, for a text
    // that is no id, or when the catalog has no such folder.
    std::optional<AppFolder> folderOf(const QUuid &id) const;
    std::optional<AppFolder> folderOf(const QString &idText) const;

signals:
    void catalogChanged();

protected:
    // The catalog changed (to null, perhaps); catalogChanged() follows.
    virtual void catalogBound() { }

private:
    QPointer<AppFinder> m_catalog;
};

} // namespace brimlark
