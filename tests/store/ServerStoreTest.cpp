// The shared store on a PostgreSQL server: the address, connection failures, the rights a desk's
// user needs, and what the server does differently from SQLite (a transaction a failed statement
// spoiled, a connection that breaks off, two desks storing one document at once).

#include "app/Clock.h"
#include "app/Failure.h"
#include "app/Gbk.h"
#include "app/Settings.h"
#include "doubles/RecordingPrompter.h"
#include "invoices/StoreImportedDocument.h"
#include "invoices/WorkbookImport.h"
#include "pgcluster/PgCluster.h"
#include "store/IssueJournal.h"
#include "store/LocalStore.h"
#include "store/ServerAddress.h"
#include "store/Statements.h"
#include "support/BrowserSeed.h"
#include "support/TestStore.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using namespace corvina;
using namespace corvina::test;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// A login role of its own (roles belong to the whole cluster), dropped afterwards.
struct DeskUser {
    QString name;
    QString password = QStringLiteral("desk-secret-%1").arg(QCoreApplication::applicationPid());
    explicit DeskUser(const QString& suffix)
        : name(QStringLiteral("desk_%1_%2").arg(QCoreApplication::applicationPid()).arg(suffix))
    {
        QString why;
        EXPECT_TRUE(testCluster().admin(QStringLiteral("postgres"),
                                        {QStringLiteral("create role %1 login password '%2'").arg(name, password)},
                                        &why))
            << why.toStdString();
    }
    ~DeskUser()
    {
        testCluster().admin(QStringLiteral("postgres"), {QStringLiteral("drop owned by %1").arg(name)});
        testCluster().admin(QStringLiteral("postgres"), {QStringLiteral("drop role if exists %1").arg(name)});
    }
};

// What a caller's cleanup does after a failure: every open level rolled back, failures or not.
void rollBackAll(LocalStore& store)
{
    while (store.transactionDepth() > 0) {
        try {
            store.rollback();
        } catch (const Failure&) {
        }
    }
}

ImportedDocument document(const QString& id, const QString& customer)
{
    ImportedDocument d;
    d.FCustOrderId = id;
    d.FCustName = customer;
    d.AmountSum = 12.5;
    d.Lines = {{QStringLiteral("goods"), QStringLiteral("2"), QStringLiteral("6.25")}};
    return d;
}

// True once (within 20 s) the server shows one session waiting for a document's lock.
bool waitsForADocumentLock(const TestStore& where)
{
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (testCluster().value(where.database(), QStringLiteral("select count(*) from pg_locks where locktype = "
                                                                 "'advisory' and not granted")) == QLatin1String("1"))
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace

TEST(ServerAddress, ReadsWhatLibpqReadsAndShowsItWithoutThePassword)
{
    struct Case {
        const char* address;
        QString host, database, user, password;
        QStringList options; // expected among the connection options
        QString shown;
    } cases[] = {
        {"postgresql://clerk:s3cret@db.example:5433/corvina?sslmode=require",
         QStringLiteral("db.example"),
         QStringLiteral("corvina"),
         QStringLiteral("clerk"),
         QStringLiteral("s3cret"),
         {QStringLiteral("port='5433'"), QStringLiteral("sslmode='require'"), QStringLiteral("connect_timeout='10'")},
         QStringLiteral("postgresql://clerk@db.example:5433/corvina?sslmode=require")},
        // Everything from the service file and the environment.
        {"postgres://?service=office",
         QString(),
         QString(),
         QString(),
         QString(),
         {QStringLiteral("service='office'")},
         QStringLiteral("postgres://?service=office")},
        // Escaped "@" and "/" in the password, IPv6 and a second host.
        {"postgresql://u:p%40ss%2Fw@[::1]:5432,standby:5433/db",
         QStringLiteral("::1,standby"),
         QStringLiteral("db"),
         QStringLiteral("u"),
         QStringLiteral("p@ss/w"),
         {QStringLiteral("port='5432,5433'")},
         QStringLiteral("postgresql://u@[::1]:5432,standby:5433/db")},
        // A password given as a parameter is not shown either; the address's own timeout wins.
        {"postgresql://host/db?password=xyzzy&connect_timeout=3&application_name=o'brien",
         QStringLiteral("host"),
         QStringLiteral("db"),
         QString(),
         QStringLiteral("xyzzy"),
         {QStringLiteral("connect_timeout='3'"), QStringLiteral("application_name='o\\'brien'")},
         QStringLiteral("postgresql://host/db?connect_timeout=3&application_name=o'brien")},
    };
    for (const Case& c : cases) {
        ServerAddress a;
        QString reason;
        ASSERT_TRUE(ServerAddress::parse(QString::fromUtf8(c.address), &a, &reason))
            << c.address << reason.toStdString();
        EXPECT_EQ(a.host, c.host) << c.address;
        EXPECT_EQ(a.database, c.database) << c.address;
        EXPECT_EQ(a.user, c.user) << c.address;
        EXPECT_EQ(a.password, c.password) << c.address;
        const QStringList options = a.connectOptions().split(QLatin1Char(';'));
        for (const QString& o : c.options)
            EXPECT_TRUE(options.contains(o))
                << c.address << " lacks " << o.toStdString() << " in " << a.connectOptions().toStdString();
        EXPECT_EQ(options.filter(QStringLiteral("connect_timeout=")).size(), 1) << c.address;
        EXPECT_EQ(a.shown(), c.shown);
        EXPECT_EQ(shownStoreLocation(QString::fromUtf8(c.address)), c.shown);
        if (!c.password.isEmpty()) {
            EXPECT_FALSE(a.shown().contains(c.password));
            EXPECT_FALSE(a.connectOptions().contains(c.password));
        }
    }
}

TEST(ServerAddress, RefusesWhatItCannotReadWithoutShowingThePassword)
{
    struct Case {
        const char* address;
        QString reason;
    } cases[] = {
        // An unescaped "/" or "@" in the password would make part of it read as host or database.
        {"postgresql://u:top/secret@h/db",
         QStringLiteral("共享数据库地址中的用户名或密码含有“@”或“/”，须分别写作 %40 和 %2F")},
        {"postgresql://u:top@secret@h/db",
         QStringLiteral("共享数据库地址中的用户名或密码含有“@”或“/”，须分别写作 %40 和 %2F")},
        {"postgresql://u:topsecret@h:99999/db", QStringLiteral("共享数据库地址中的端口号不是 0 到 65535 之间的数字")},
        {"postgresql://u:topsecret@h:5x/db", QStringLiteral("共享数据库地址中的端口号不是 0 到 65535 之间的数字")},
        {"postgresql://u:topsecret@[::1/db", QStringLiteral("共享数据库地址中的主机名无法识别")},
        {"postgresql://u:topsecret@h/db?SSLMODE=require",
         QStringLiteral("共享数据库地址中“?”之后的参数须写作 名称=值，名称只含小写字母和下划线")},
        {"postgresql://u:topsecret@h/db?sslmode",
         QStringLiteral("共享数据库地址中“?”之后的参数须写作 名称=值，名称只含小写字母和下划线")},
        {"postgresql://u:topsecret@h/db?options=-c%20a=1;b",
         QStringLiteral("共享数据库地址的参数 %1 的值不能含有分号").arg(QStringLiteral("options"))},
        // Not an address this program can use, nor a file path: it is never taken for one.
        {"mysql://u:topsecret@h/db", QStringLiteral("共享数据库地址须以 postgresql:// 开头")},
    };
    for (const Case& c : cases) {
        ServerAddress a;
        QString reason;
        EXPECT_FALSE(ServerAddress::parse(QString::fromUtf8(c.address), &a, &reason)) << c.address;
        EXPECT_EQ(reason, c.reason) << c.address;
        for (const char* piece : {"topsecret", "top", "secret"})
            EXPECT_FALSE(reason.contains(QLatin1String(piece))) << c.address;
        EXPECT_TRUE(ServerAddress::isServerAddress(QString::fromUtf8(c.address))) << c.address;
        EXPECT_EQ(shownStoreLocation(QString::fromUtf8(c.address)), QStringLiteral("（无法识别的共享数据库地址）"));
    }
}

TEST(ServerStore, ConnectionFailuresGiveTheServersReasonAndNeverThePassword)
{
    const PgCluster& c = testCluster();
    const QString database = c.createDatabase();
    ASSERT_FALSE(database.isEmpty());
    const QString port = QString::number(c.port());
    // A port where nothing listens: the cluster's, shifted, and refused at once.
    const QString deadPort = QString::number(c.port() == 65535 ? 1 : c.port() + 1);
    struct Case {
        QString address;
        const char* reason; // part of the server's or the driver's reason
    } cases[] = {
        {QStringLiteral("postgresql://%1:wrong-password-1@127.0.0.1:%2/%3").arg(c.superuser(), port, database),
         "password authentication failed"},
        {QStringLiteral("postgresql://%1:%2@127.0.0.1:%3/no_such_db").arg(c.superuser(), c.superPassword(), port),
         "does not exist"},
        {QStringLiteral("postgresql://%1:%2@127.0.0.1:%3/%4?sslmode=require")
             .arg(c.superuser(), c.superPassword(), port, database),
         "SSL"},
        {QStringLiteral("postgresql://%1:%2@127.0.0.1:%3/%4").arg(c.superuser(), c.superPassword(), deadPort, database),
         "refused"},
        // An address nobody answers: the connect timeout ends the wait.
        {QStringLiteral("postgresql://%1:%2@192.0.2.1:5432/%3?connect_timeout=2")
             .arg(c.superuser(), c.superPassword(), database),
         "server at \"192.0.2.1\""},
        {QStringLiteral("postgresql://%1:%2@127.0.0.1:%3/%4?no_such_option=1")
             .arg(c.superuser(), c.superPassword(), port, database),
         "no_such_option"},
    };
    for (const Case& k : cases) {
        RecordingPrompter prompter;
        LocalStore store(k.address, prompter);
        EXPECT_FALSE(store.open()) << k.reason;
        ASSERT_EQ(prompter.texts().size(), 1) << k.reason;
        const QString text = prompter.texts().at(0);
        EXPECT_TRUE(text.startsWith(QStringLiteral("连接错误:"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(k.reason), Qt::CaseInsensitive)) << text.toStdString();
        EXPECT_FALSE(text.contains(c.superPassword())) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("wrong-password-1"))) << text.toStdString();
        EXPECT_EQ(prompter.shown().at(0).kind, MessageBoxKind::Error);
        // The store is closed: a select says so by throwing, a change by the same one box.
        EXPECT_THROW(store.select(Statements::lineItems(QStringLiteral("1"))), Failure);
    }
    c.dropDatabase(database);
}

TEST(ServerStore, PasswordFileAndServiceFileOfLibpqAreRead)
{
    const PgCluster& c = testCluster();
    TempFolder dir;
    const QString database = c.createDatabase();
    ASSERT_FALSE(database.isEmpty());
    dir.write(QStringLiteral("pgpass"),
              QStringLiteral("127.0.0.1:%1:*:%2:%3\n").arg(c.port()).arg(c.superuser(), c.superPassword()).toUtf8());
    QFile::setPermissions(dir.file(QStringLiteral("pgpass")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    dir.write(QStringLiteral("services"),
              QStringLiteral("[corvina-office]\nhost=127.0.0.1\nport=%1\ndbname=%2\nuser=%3\n")
                  .arg(c.port())
                  .arg(database, c.superuser())
                  .toUtf8());
    const ScopedEnv passFile("PGPASSFILE", dir.file(QStringLiteral("pgpass")).toLocal8Bit());
    const ScopedEnv serviceFile("PGSERVICEFILE", dir.file(QStringLiteral("services")).toLocal8Bit());
    const QString addresses[] = {
        QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(c.superuser()).arg(c.port()).arg(database),
        QStringLiteral("postgresql://?service=corvina-office"),
    };
    for (const QString& address : addresses) {
        RecordingPrompter prompter;
        LocalStore store(address, prompter);
        ASSERT_TRUE(store.open()) << prompter.texts().join(QLatin1Char('\n')).toStdString();
        seedDocument(store, {address.contains(QLatin1String("service")) ? QStringLiteral("S") : QStringLiteral("P")});
    }
    // Both reached the same database.
    EXPECT_EQ(c.value(database, QStringLiteral("select count(*) from invoiceMaster")), QStringLiteral("2"));
    c.dropDatabase(database);
}

TEST(ServerStore, ADesksUserNeedsOnlyTheRightsOnTheTables)
{
    const PgCluster& c = testCluster();
    // The role outlives the database, which holds its rights.
    DeskUser desk(QStringLiteral("rights"));
    const TestStore owner = TestStore::onServer();
    const QString deskAddress = c.url(owner.database(), desk.name, desk.password);

    // On an empty database the desk cannot create the tables: it says so, with the server's reason.
    {
        RecordingPrompter prompter;
        LocalStore store(deskAddress, prompter);
        EXPECT_FALSE(store.open());
        ASSERT_EQ(prompter.texts().size(), 1);
        EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("连接错误:"))) << prompter.texts()[0].toStdString();
        EXPECT_TRUE(prompter.texts()[0].contains(QLatin1String("permission denied")))
            << prompter.texts()[0].toStdString();
        EXPECT_FALSE(prompter.texts()[0].contains(desk.password));
    }
    // The owner's first start creates them.
    {
        RecordingPrompter prompter;
        LocalStore store(owner.location(), prompter);
        ASSERT_TRUE(store.open());
        seedDocument(store, {QStringLiteral("OWNED")});
    }
    // Without rights on them the desk opens but cannot read: the statement fails with the reason.
    {
        RecordingPrompter prompter;
        LocalStore store(deskAddress, prompter);
        ASSERT_TRUE(store.open()) << prompter.texts().join(QLatin1Char('\n')).toStdString();
        try {
            store.select(Statements::lineItems(QStringLiteral("OWNED")));
            ADD_FAILURE() << "read without the right to";
        } catch (const Failure& f) {
            EXPECT_TRUE(f.message().contains(QLatin1String("permission denied"))) << f.message().toStdString();
        }
    }
    // With select, insert, update and delete on the three tables it does a desk's work.
    ASSERT_TRUE(c.admin(owner.database(), {QStringLiteral("grant select, insert, update, delete on invoiceMaster, "
                                                          "invoiceDetail, issueJournal to %1")
                                               .arg(desk.name)}));
    RecordingPrompter prompter;
    LocalStore store(deskAddress, prompter);
    ASSERT_TRUE(store.open());
    FakeClock clock;
    EXPECT_EQ(StoreImportedDocument(store, clock, document(QStringLiteral("DESK1"), QStringLiteral("A"))),
              StoreOutcome::Stored);
    EXPECT_EQ(StoreImportedDocument(store, clock, document(QStringLiteral("OWNED"), QStringLiteral("A"))),
              StoreOutcome::AlreadyPresent);
    // Issuing: the claim, its numbers, the record.
    IssueJournal journal(store, clock, prompter, QStringLiteral("desk station"));
    IssueJournal::Begun claim = journal.claim(QStringLiteral("DESK1"));
    ASSERT_EQ(claim.outcome, IssueJournal::BeginOutcome::Started);
    ASSERT_TRUE(journal.setNumbers(claim.attempt, QStringLiteral("C1"), QStringLiteral("N1")).done());
    ASSERT_TRUE(journal.recordIssued(claim.attempt).done());
    store.beginTransaction();
    EXPECT_TRUE(store.execute(Statements::deleteHeader(QStringLiteral("OWNED"))));
    EXPECT_TRUE(store.execute(Statements::deleteLines(QStringLiteral("OWNED"))));
    store.commit();
    EXPECT_EQ(store.select(Statements::existenceTest(QStringLiteral("DESK1"))).value(0, QStringLiteral("FOK")),
              QStringLiteral("1"));
    EXPECT_EQ(store.select(Statements::existenceTest(QStringLiteral("OWNED"))).count(), 0);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join(QLatin1Char('\n')).toStdString();
}

TEST(ServerStore, ATransactionTheServerRolledBackIsNeverReportedAsCommitted)
{
    const TestStore where = TestStore::onServer();
    RecordingPrompter prompter;
    LocalStore store(where.location(), prompter);
    ASSERT_TRUE(store.open());
    store.beginTransaction();
    seedDocument(store, {QStringLiteral("LOST")});
    // A statement that fails outside a savepoint spoils the whole transaction on a server.
    EXPECT_THROW(store.run({QStringLiteral("update noSuchTable set x=?"), {QStringLiteral("1")}, {}}), Failure);
    EXPECT_THROW(store.commit(), Failure);
    rollBackAll(store);
    EXPECT_EQ(store.transactionDepth(), 0);
    EXPECT_EQ(store.select(Statements::existenceTest(QStringLiteral("LOST"))).count(), 0);
    // The connection goes on working.
    seedDocument(store, {QStringLiteral("KEPT")});
    EXPECT_EQ(store.select(Statements::existenceTest(QStringLiteral("KEPT"))).count(), 1);
}

// A commit returns only once the server has it on its disk, even where the database's own
// setting would let it return earlier: an issuing attempt committed before "保存" must survive the
// server's power cut.
TEST(ServerStore, CommitsAreSynchronousWhateverTheDatabasesSetting)
{
    const TestStore where = TestStore::onServer();
    RecordingPrompter prompter;
    QString reason;
    ASSERT_TRUE(testCluster().admin(
        where.database(), {QStringLiteral("alter database %1 set synchronous_commit = off").arg(where.database())},
        &reason))
        << reason.toStdString();
    LocalStore store(where.location(), prompter);
    ASSERT_TRUE(store.open());
    EXPECT_EQ(store.select({QStringLiteral("select current_setting('synchronous_commit') as s"), {}, {}})
                  .value(0, QStringLiteral("s")),
              QStringLiteral("on"));
}

// A store made before an invoice's code and number were looked up gets their indexes back on the
// next open, and lists the codes and numbers several issued documents hold.
TEST(ServerStore, OlderStoresGainTheInvoiceIndexesAndListTheirDuplicates)
{
    const TestStore where = TestStore::onServer();
    RecordingPrompter prompter;
    FakeClock clock;
    {
        LocalStore made(where.location(), prompter);
        ASSERT_TRUE(made.open());
        for (const char* id : {"A", "B", "C", "D"})
            seedDocument(made, {QString::fromLatin1(id), QStringLiteral("1.00"), 1,
                                id[0] == 'D' ? QStringLiteral("0") : QStringLiteral("1")});
        made.run({QStringLiteral("update invoiceMaster set FInvCode='C1', FInvNumber='N1' where FCustOrderId<>'B'"),
                  {},
                  {}});
    }
    QString reason;
    ASSERT_TRUE(testCluster().admin(where.database(), {QStringLiteral("drop index invoiceMaster_invoice")}, &reason))
        << reason.toStdString();
    LocalStore store(where.location(), prompter);
    ASSERT_TRUE(store.open());
    EXPECT_EQ(store.select({QStringLiteral("select to_regclass('invoicemaster_invoice') as found"), {}, {}})
                  .value(0, QStringLiteral("found")),
              QStringLiteral("invoicemaster_invoice"));
    // A and C are issued under C1/N1; D holds the same texts but is not issued.
    EXPECT_EQ(IssueJournal(store, clock, prompter).duplicateInvoices(),
              (std::vector<QStringList>{{QStringLiteral("C1"), QStringLiteral("N1"), QStringLiteral("A")},
                                        {QStringLiteral("C1"), QStringLiteral("N1"), QStringLiteral("C")}}));
}

TEST(ServerStore, AConnectionLostInsideATransactionIsNotMadeAgainBehindTheCallersBack)
{
    const PgCluster& c = testCluster();
    const TestStore where = TestStore::onServer();
    RecordingPrompter prompter;
    LocalStore store(where.location(), prompter);
    ASSERT_TRUE(store.open());
    store.beginTransaction();
    seedDocument(store, {QStringLiteral("HALF")});
    ASSERT_TRUE(c.admin(where.database(), {QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                                          "where datname = current_database() and pid <> "
                                                          "pg_backend_pid()")}));
    // The statement after the loss fails, and so does every one after it inside the transaction:
    // none of them may land outside it on a new connection.
    EXPECT_THROW(store.run(Statements::markIssued(QStringLiteral("C"), QStringLiteral("N"), QStringLiteral("HALF"))),
                 Failure);
    try {
        seedDocument(store, {QStringLiteral("AFTER")});
        ADD_FAILURE() << "a statement ran on a new connection inside a lost transaction";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.message().contains(QStringLiteral("连接已中断"))) << f.message().toStdString();
        EXPECT_FALSE(f.message().contains(c.superPassword()));
    }
    rollBackAll(store);
    // Outside a transaction the store connects again on demand, and nothing of the lost one is there.
    EXPECT_EQ(store.select(Statements::existenceTest(QStringLiteral("HALF"))).count(), 0);
    EXPECT_EQ(store.select(Statements::existenceTest(QStringLiteral("AFTER"))).count(), 0);
    EXPECT_TRUE(store.execute(Statements::markIssued(QStringLiteral("C"), QStringLiteral("N"), QStringLiteral("x"))));
}

TEST(ServerStore, AnImportThatLosesItsConnectionKeepsTheGroupsCommittedBeforeAndNoHalfDocument)
{
    // 500 documents of two lines; the server ends the connection while the second group of 200 is
    // in hand (written, not yet committed): the first group stays, whole and logged, and nothing
    // of the second is in the store or the log.
    const PgCluster& c = testCluster();
    const TestStore where = TestStore::onServer();
    test::TempFolder dir;
    QByteArray text = "销售单据号,客户名称,,,,开票人,,,,,品名,数量,单价,金额\n";
    for (int d = 1; d <= 500; ++d)
        for (int line = 1; line <= 2; ++line)
            text +=
                QStringLiteral("L%1,客户,,,,张三,,,,,货物,%2,3,0\n").arg(d, 3, 10, QLatin1Char('0')).arg(line).toUtf8();
    dir.write(QStringLiteral("lost.csv"), text);
    AppSettings settings;
    settings.AppFolder = dir.path();
    settings.StoreUrl = where.location();
    RecordingPrompter prompter;
    FakeClock clock;
    LocalStore store(where.location(), prompter);
    ASSERT_TRUE(store.open());
    WorkbookImport run(settings, prompter, clock, store);
    bool cut = false;
    run.setProgress([&](int done, int) {
        if (done == 300 && !cut)
            cut = c.admin(where.database(), {QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                                            "where datname = current_database() and pid <> "
                                                            "pg_backend_pid()")});
    });
    EXPECT_TRUE(run.ImportWorkbook(dir.file(QStringLiteral("lost.csv")), QStringLiteral("sheet1"), settings.logPath()));
    ASSERT_TRUE(cut);
    EXPECT_TRUE(run.lastRunFailed());
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("连接错误:"))) << prompter.texts()[0].toStdString();
    EXPECT_EQ(store.transactionDepth(), 0);

    LocalStore after(where.location(), prompter);
    ASSERT_TRUE(after.open());
    const auto count = [&](const char* sql) {
        return after.select({QString::fromLatin1(sql), {}, {}}).value(0, QStringLiteral("n")).toInt();
    };
    EXPECT_EQ(count("select count(*) as n from invoiceMaster"), 200);
    EXPECT_EQ(count("select count(*) as n from invoiceDetail"), 400);
    EXPECT_EQ(count("select count(*) as n from invoiceMaster where FCustOrderId > 'L200'"), 0);
    QFile log(settings.logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = gbkDecode(log.readAll());
    EXPECT_EQ(logged.count(QStringLiteral("该销售单据的数据正确，处理成功")), 200);
    EXPECT_TRUE(logged.contains(QStringLiteral("L200该销售单据")));
    EXPECT_FALSE(logged.contains(QStringLiteral("L201该销售单据")));
}

TEST(ServerStore, TwoDesksStoringOneDocumentAtOnceStoreItOnce)
{
    const TestStore where = TestStore::onServer();
    RecordingPrompter prompter;
    FakeClock clock;
    LocalStore first(where.location(), prompter);
    ASSERT_TRUE(first.open());
    // The first desk has stored the document inside a transaction it has not committed yet (the
    // import commits documents in groups).
    first.beginTransaction();
    ASSERT_EQ(StoreImportedDocument(first, clock, document(QStringLiteral("TWICE"), QStringLiteral("first desk"))),
              StoreOutcome::Stored);

    // The second desk's existence test waits for the first desk's decision instead of missing it.
    StoreOutcome second = StoreOutcome::Stored;
    QString secondFailure;
    QThread* desk = QThread::create([&] {
        RecordingPrompter own;
        LocalStore store(where.location(), own);
        try {
            second =
                StoreImportedDocument(store, clock, document(QStringLiteral("TWICE"), QStringLiteral("second desk")));
        } catch (const Failure& f) {
            secondFailure = f.message();
        }
    });
    desk->start();
    // Wait (bounded) until the server shows the second desk waiting for the document's lock.
    EXPECT_TRUE(waitsForADocumentLock(where)) << "the second desk never waited for the document";
    first.commit();
    desk->wait();
    delete desk;

    EXPECT_TRUE(secondFailure.isEmpty()) << secondFailure.toStdString();
    EXPECT_EQ(second, StoreOutcome::AlreadyPresent);
    const Rows stored = first.select(
        {QStringLiteral("select FCustName from invoiceMaster where FCustOrderId=?"), {QStringLiteral("TWICE")}, {}});
    ASSERT_EQ(stored.count(), 1);
    EXPECT_EQ(stored.value(0, QStringLiteral("FCustName")), QStringLiteral("first desk"));
    EXPECT_EQ(storedLineCount(first, QStringLiteral("TWICE")), 1);
}

TEST(ServerStore, TwoStationsClaimingOneDocumentAtOnce)
{
    const PgCluster& c = testCluster();
    const TestStore where = TestStore::onServer();
    RecordingPrompter prompter;
    FakeClock clock;
    LocalStore first(where.location(), prompter);
    ASSERT_TRUE(first.open());
    seedDocument(first, {QStringLiteral("ONE")});
    // The first station's claim, inside a transaction that has not ended yet.
    first.beginTransaction();
    IssueJournal firstStation(first, clock, prompter, QStringLiteral("一号站"));
    const IssueJournal::Begun claimed = firstStation.claim(QStringLiteral("ONE"));
    ASSERT_EQ(claimed.outcome, IssueJournal::BeginOutcome::Started);

    IssueJournal::Begun second;
    RecordingPrompter secondBoxes;
    QThread* station = QThread::create([&] {
        LocalStore store(where.location(), secondBoxes);
        IssueJournal journal(store, clock, secondBoxes, QStringLiteral("二号站"));
        second = journal.claim(QStringLiteral("ONE"));
    });
    station->start();
    EXPECT_TRUE(waitsForADocumentLock(where)) << "the second station never waited for the document";
    first.commit();
    station->wait();
    delete station;

    // The second station lost, quietly: it passes the document over.
    EXPECT_EQ(second.outcome, IssueJournal::BeginOutcome::AlreadyOpen);
    EXPECT_EQ(second.attempt.station, QStringLiteral("一号站"));
    EXPECT_TRUE(secondBoxes.shown().isEmpty()) << secondBoxes.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(c.value(where.database(), QStringLiteral("select count(*) from issueJournal where FClosedAt is null")),
              QStringLiteral("1"));
}
