/*
 * Builds desk tools over the fixture's workspace storage, scheduler, sampler, pasteboard and a
 * ruler manager whose windows are testing::FakeRulerWindow objects writing to a shared log. The
 * helper methods seed or read sticky notes, code snippets, recent measurements and recent colours
 * straight through the storage. Tests can therefore change state underneath live controllers and
 * see how they react, and advance moves the manual scheduler on.
 */
#include "ToolsFixture.h"

#include <QVariantMap>

namespace brimlark::test {

// The ruler manager gets a factory that makes each fake window at the frame it is asked for,
// logging into m_rulerLog, and a provider that always reports a 1920 by 1080 rectangle at the
// origin.
ToolsFixture::ToolsFixture()
    : m_ruler(
        m_storage,
        [this](const QRectF &frame) { return std::make_unique<testing::FakeRulerWindow>(m_rulerLog, frame); },
        [] { return std::optional<QRectF>(QRectF(0, 0, 1920, 1080)); })
    , m_deskTools({ .storage = m_storage,
          .scheduler = m_scheduler,
          .qrFolder = m_qrFolder.path(),
          .rulerManager = &m_ruler,
          .sampler = &m_sampler,
          .pasteboard = &m_pasteboard })
{
}

ToolsFixture::~ToolsFixture() = default;

void ToolsFixture::setNotes(const QStringList &texts)
{
    QList<StickyNote> notes;
    for (const QString &text : texts) {
        // Each note gets a fresh id and the same "#FFD60A" paper colour, the one the swatch test
        // expects to be checked.
        notes << StickyNote { QUuid::createUuid(), text, QStringLiteral("#FFD60A") };
    }
    m_storage.setStickyNotes(std::move(notes));
}

QStringList ToolsFixture::noteTexts() const
{
    QStringList out;
    for (const auto &note : m_storage.stickyNotes()) {
        out << note.text;
    }
    return out;
}

void ToolsFixture::setSnippets(const QVariantList &snippets)
{
    QList<CodeSnippet> out;
    for (const QVariant &entry : snippets) {
        // A missing key yields an empty string, because toString of an invalid QVariant is empty.
        const QVariantMap map = entry.toMap();
        out << CodeSnippet { QUuid::createUuid(), map.value(QStringLiteral("title")).toString(),
            map.value(QStringLiteral("code")).toString(), map.value(QStringLiteral("language")).toString() };
    }
    m_storage.setCodeSnippets(std::move(out));
}

QStringList ToolsFixture::snippetTitles() const
{
    QStringList out;
    for (const auto &snippet : m_storage.codeSnippets()) {
        out << snippet.title;
    }
    return out;
}

void ToolsFixture::appendSnippet(const QString &title)
{
    // Reads the whole list, appends one snippet and writes it back, so the storage sees a full
    // replacement.
    auto snippets = m_storage.codeSnippets();
    snippets << CodeSnippet { QUuid::createUuid(), title, QStringLiteral("x"), QStringLiteral("JS") };
    m_storage.setCodeSnippets(std::move(snippets));
}

void ToolsFixture::setRecentMeasurements(const QStringList &texts)
{
    m_storage.setRecentMeasurements(texts);
}

void ToolsFixture::setRecentColors(const QStringList &texts)
{
    m_storage.setRecentColors(texts);
}

void ToolsFixture::advance(int milliseconds)
{
    m_scheduler.advance(std::chrono::milliseconds(milliseconds));
}

} // namespace brimlark::test
