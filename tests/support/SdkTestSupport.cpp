/*
 * Implements the fixture that runs database tests on both engines. For each test, EngineDatabase
 * builds an empty catalogue, either a new SQLite file in a temporary folder or a scratch database
 * on the shared PostgreSQL server, and owns the Database pointed at it. EngineTest creates one in
 * SetUp and destroys it in TearDown, which drops the scratch database. RecordingPresenter and
 * MessageRecorder capture what the SDK would show or emit, and their destructors undo their
 * hook-up.
 */
#include "SdkTestSupport.h"

#include "foundation/Messages.h"

namespace QuorvaneTest {

std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    // Any parameter other than SQLite is named PostgreSQL.
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

void useTestServer(QuorvaneSDK::Database& db, const QString& name) {
    // Reads the server settings from the environment on each call; the host path takes the
    // "host:port" form.
    const PgServer server = pgServer();
    db.set_DBPredefinito(QuorvaneSDK::SqlSyntax::SqlServer);
    db.set_HostPath(server.hostWithPort());
    db.set_DBName(name);
    db.set_DBUserName(server.user);
    db.set_DBPassword(server.password);
}

// On any failure m_ready stays false, m_error holds the reason, and m_db may be null, so db() must
// not be used.
EngineDatabase::EngineDatabase(Engine engine, const QString& pgLocale) : m_engine(engine) {
    using namespace QuorvaneSDK;
    if (engine == Engine::SQLite) {
        m_sqlitePath = makeTempFolder(QStringLiteral("qv-engine")) + QStringLiteral("/Dati.sqlite");
        if (!Database::createCatalogueFile(m_sqlitePath)) {
            m_error = QStringLiteral("cannot create ") + m_sqlitePath;
            return;
        }
        m_db = std::make_unique<Database>();
        m_db->set_DBPredefinito(SqlSyntax::Access2000);
        m_db->set_HostPath(m_sqlitePath);
    } else {
        const PgServer server = pgServer();
        if (!server.available) {
            m_error = QStringLiteral("no PostgreSQL test server");
            return;
        }
        // The reason for a failed creation lands directly in m_error.
        m_pgDatabase = createScratchPgDatabase(QStringLiteral("qv_test"), &m_error, pgLocale);
        if (m_pgDatabase.isEmpty())
            return;
        m_db = std::make_unique<Database>();
        useTestServer(*m_db, m_pgDatabase);
    }
    m_ready = true;
}

EngineDatabase::~EngineDatabase() {
    // The connection is closed and the Database destroyed before the drop, so the scratch database
    // is not held open by this object.
    if (m_db)
        m_db->closeConnection();
    m_db.reset();
    if (!m_pgDatabase.isEmpty())
        dropPgDatabase(m_pgDatabase);
}

void EngineDatabase::connectAnother(QuorvaneSDK::Database& other) const {
    // A second Database on the same catalogue, through the same server settings or SQLite file.
    if (m_engine == Engine::PostgreSQL) {
        useTestServer(other, m_pgDatabase);
    } else {
        other.set_DBPredefinito(QuorvaneSDK::SqlSyntax::Access2000);
        other.set_HostPath(m_sqlitePath);
    }
}

void EngineTest::SetUp() {
    // Skips the test, or fails it under CI, before any scratch database is made. pgLocale lets a
    // subclass choose the collation.
    if (GetParam() == Engine::PostgreSQL)
        QUORVANE_REQUIRE_PG();
    m_database = std::make_unique<EngineDatabase>(GetParam(), pgLocale());
    // A failing assertion here stops the test body from running.
    ASSERT_TRUE(m_database->ready()) << m_database->error().toStdString();
}

void EngineTest::TearDown() {
    // Drops the catalogue now rather than when the fixture object dies.
    m_database.reset();
}

// Remembers the presenter in place and installs itself; the destructor reinstates it, so nested
// recorders must end in reverse order.
RecordingPresenter::RecordingPresenter() : m_previous(QuorvaneSDK::presenter()) {
    QuorvaneSDK::installPresenter(this);
}

RecordingPresenter::~RecordingPresenter() {
    QuorvaneSDK::installPresenter(m_previous);
}

bool RecordingPresenter::askYesNo(const QString& title, const QString& text) {
    questions.append({title, text});
    // Each question is recorded and gets the answer set in answerYes.
    return answerYes;
}

void RecordingPresenter::showPopUp(const QString& text, int displayMs,
                                   QuorvaneSDK::MessageType kind, const QString& soundFile,
                                   bool bold) {
    popUps.append({text, displayMs, kind, soundFile, bold});
}

void RecordingPresenter::setClipboardText(const QString& text) {
    clipboard = text;
}
void RecordingPresenter::openUrl(const QString& url) {
    urls.append(url);
}
void RecordingPresenter::playSound(const QString& soundFile) {
    sounds.append(soundFile);
}

MessageRecorder::MessageRecorder() {
    using QuorvaneSDK::Messages;
    auto& source = Messages::shared();
    // The lambdas capture this, so the connections are kept and cut in the destructor; otherwise a
    // later signal would write into a destroyed recorder.
    m_connections << QObject::connect(
        &source, &Messages::Message,
        [this](const QString& text, QuorvaneSDK::MessageType priority) {
            messages.append({text, priority});
        });
    m_connections << QObject::connect(
        &source, &Messages::Errors,
        [this](QuorvaneSDK::ErrorObject& error, const QString& cls, const QString& routine,
               const QString& info, bool showInstance, const QString& stack) {
            errors.append({error, cls, routine, info, showInstance, stack});
        });
}

MessageRecorder::~MessageRecorder() {
    for (const auto& c : m_connections)
        QObject::disconnect(c);
}

} // namespace QuorvaneTest
