#pragma once
// The content stores of the catalogue API: word index, previews and MP3
// tags of a Main object.

#include "ContentStores.h"

#include "catalogue/WordIndex.h"

#include <memory>
#include <vector>

namespace NX_TextExtractor {
class Extractor;
}

namespace QuorvaneSDK {
class Main;
class PreviewStore;
} // namespace QuorvaneSDK

namespace QuorvaneCataloguing {

class ContentPrefetch;

class MainContentStores : public ContentStores {
public:
    explicit MainContentStores(QuorvaneSDK::Main& main);
    ~MainContentStores() override;
    // Words and thumbnails made ahead are taken from `ahead` (none: nullptr).
    void setPrefetch(ContentPrefetch* ahead) { m_ahead = ahead; }
    // From hold() on, set_Words calls are kept, and so are preview
    // replacements a server takes in one statement each; writeHeld() writes
    // them together (the same rows and keys as one by one, in far fewer
    // statements) and ends the holding. Nothing may delete an owner or
    // read the word index or previews in between. Throws CatalogueError as
    // set_Words.
    void hold();
    void writeHeld();

    QStringList get_Words(const QString& TextFile, qint16 IgnoreWordsSmallerThan,
                          qint16 IgnoreWordsLargerThan, const QString& TextString,
                          bool AllowedOnlyFileTypes, const QString& AllowedFileTypes) override;
    void set_Words(const QStringList& Words, qint32 IDFile, QuorvaneSDK::Targets Target,
                   qint16 NoMoreThanWords) override;
    void handle_Preview(QuorvaneSDK::ItemPreview& Item) override;
    QuorvaneSDK::JPG get_JPGDetails(const QString& FileName) override;
    QuorvaneSDK::MP3Tags get_MP3Details(const QString& FileName) override;
    void set_Mp3Tags(QuorvaneSDK::MP3Tags& Tags, QuorvaneSDK::Targets Target) override;

private:
    NX_TextExtractor::Extractor& extractor();
    void store(QuorvaneSDK::ItemPreview& Item);

    QuorvaneSDK::Main& m_main;
    ContentPrefetch* m_ahead = nullptr;
    bool m_holding = false;
    std::vector<QuorvaneSDK::WordIndex::OwnerWords> m_held;
    std::unique_ptr<NX_TextExtractor::Extractor> m_extractor; // text previews read files
    std::unique_ptr<QuorvaneSDK::WordIndex> m_words;          // for the held calls
    std::unique_ptr<QuorvaneSDK::PreviewStore> m_previews;    // the same
};

} // namespace QuorvaneCataloguing
