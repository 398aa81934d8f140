/*
 * Answers the catalogue API's content calls for one Main object, taking words, text previews and
 * thumbnails from a ContentPrefetch when one is set and passing the rest to Main. Between hold()
 * and writeHeld(), set_Words calls are queued in m_held and previews go to a PreviewStore that
 * hold() makes once. writeHeld() sends the held previews and writes the queued words through a
 * WordIndex, made only when words were queued. Both stores share one extractor.
 */
#include "MainContentStores.h"

#include "ContentPrefetch.h"

#include "catalogue/Main.h"
#include "catalogue/PreviewStore.h"

#include <NX_TextExtractor/Extractor.h>

namespace QuorvaneCataloguing {

using namespace QuorvaneSDK;

MainContentStores::MainContentStores(Main& main) : m_main(main) {
}

MainContentStores::~MainContentStores() = default;

NX_TextExtractor::Extractor& MainContentStores::extractor() {
    // The stores get a lambda, not the object, so the extractor is only made when one of them
    // calls it.
    if (!m_extractor)
        m_extractor = std::make_unique<NX_TextExtractor::Extractor>();
    return *m_extractor;
}

void MainContentStores::hold() {
    m_holding = true;
    if (!m_previews)
        m_previews = std::make_unique<PreviewStore>(
            m_main.database(), [this]() -> auto& { return extractor(); });
    m_previews->holdReplacements();
}

void MainContentStores::writeHeld() {
    // Cleared first, so that any store() or set_Words after this point writes straight through
    // Main.
    m_holding = false;
    if (m_previews)
        m_previews->sendHeld();
    if (m_held.empty())
        return;
    if (!m_words)
        m_words = std::make_unique<WordIndex>(
            m_main.database(), [this]() -> auto& { return extractor(); });
    std::vector<WordIndex::OwnerWords> held;
    // Swapping empties m_held before the write, so even if set_WordsOfMany throws, those words are
    // not queued again for a later writeHeld().
    held.swap(m_held);
    m_words->set_WordsOfMany(held);
}

QStringList MainContentStores::get_Words(const QString& TextFile, qint16 IgnoreWordsSmallerThan,
                                         qint16 IgnoreWordsLargerThan, const QString& TextString,
                                         bool AllowedOnlyFileTypes,
                                         const QString& AllowedFileTypes) {
    // The prefetch is asked only for a file with the default bounds 3 and 20 and no text given; a
    // call with bounds 2 and 20 goes to Main. If Main gives no list, the result is an empty list.
    if (m_ahead && TextString.isEmpty() && IgnoreWordsSmallerThan == 3 &&
        IgnoreWordsLargerThan == 20)
        if (std::optional<QStringList> made =
                m_ahead->words(TextFile, AllowedOnlyFileTypes, AllowedFileTypes))
            return *made;
    return m_main
        .get_Words(TextFile, IgnoreWordsSmallerThan, IgnoreWordsLargerThan, TextString,
                   AllowedOnlyFileTypes, AllowedFileTypes)
        .value_or(QStringList());
}

void MainContentStores::set_Words(const QStringList& Words, qint32 IDFile, Targets Target,
                                  qint16 NoMoreThanWords) {
    if (m_holding) {
        // Only queued here: Main sees these words when writeHeld() runs.
        m_held.push_back({Words, IDFile, Target, NoMoreThanWords});
        return;
    }
    m_main.set_Words(Words, IDFile, Target, NoMoreThanWords);
}

void MainContentStores::handle_Preview(ItemPreview& Item) {
    // A text made ahead is stored as the text the file gives (cut already).
    std::optional<QString> made;
    if (m_ahead && Item.Post.Preview == Preview::Text && !Item.Post.TextFileName.isEmpty())
        made = m_ahead->previewText(Item.Post.TextFileName, Item.Post.TextMaxSizeKB);
    // The copy carries the prefetched text instead of the file name, so the store uses that text
    // and does not read the file.
    if (made) {
        ItemPreview text = Item;
        text.Post.TextFileName.clear();
        text.Post.TextToParse = *made;
        text.Post.TextMaxSizeKB = 0;
        store(text);
        return;
    }
    store(Item);
}

void MainContentStores::store(ItemPreview& Item) {
    if (m_holding && m_previews) {
        m_previews->handle_Preview(Item);
        return;
    }
    m_main.handle_Preview(Item);
}

JPG MainContentStores::get_JPGDetails(const QString& FileName) {
    if (m_ahead)
        if (std::optional<JPG> made = m_ahead->thumbnail(FileName))
            return *made;
    // The dispatch stores the thumbnail's file and reads nothing else: the
    // same file, without the pictures get_JPGDetails would also decode.
    JPG slim;
    // Only the thumbnail file name is filled in.
    slim.ThumbinalFileName = PreviewStore::thumbnailFileOf(FileName);
    return slim;
}

MP3Tags MainContentStores::get_MP3Details(const QString& FileName) {
    // MP3 calls go straight to Main and are neither prefetched nor held.
    return m_main.get_MP3Details(FileName);
}

void MainContentStores::set_Mp3Tags(MP3Tags& Tags, Targets Target) {
    m_main.set_Mp3Tags(Tags, Target);
}

} // namespace QuorvaneCataloguing
