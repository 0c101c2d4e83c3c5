// Which catalogue the settings choose, and where its password may come from.
#include "catalogue/CatalogAddress.h"
#include "platform/OrvError.h"
#include "settings/RegistryStore.h"
#include "support/DataRow.h"
#include "support/TestAccount.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class tst_catalogaddress : public QObject {
    Q_OBJECT

private slots:
    void addressComesFromTheSettings_data() {
        AddColumns<bool, QString>("withKey", "uri");
        QTest::addColumn<QString>("passwordFileMode"); // "" no CatalogPasswordFile, "missing"
        QTest::addColumn<bool>("fileOfTestAccount");
        QTest::addColumn<QString>("expectedPath"); // "file" the SQLite file
        AddColumns<QString, QString>("expectedPassword", "expectedError");

        const QString uri = u"postgresql://orvane@db.example:5432/orvane"_s;
        AddRow("no settings key: the local file", false, uri, "", false, "file", "", "");
        AddRow("CatalogUri, password from libpq", true, uri, "", false, uri, "", "");
        AddRow("CatalogUri holding a password", true,
               "postgresql://orvane:secret@db.example/orvane", "", false, "", "",
               "holds a password");
        AddRow("password file of root, group-readable", true, uri, "0640", false, uri,
               "s3cret pass", "");
        AddRow("password file readable by everyone", true, uri, "0644", false, "", "",
               "not protected");
        AddRow("password file writable by its group", true, uri, "0660", false, "", "",
               "not protected");
        AddRow("password file of another account", true, uri, "0600", true, "", "",
               "not protected");
        AddRow("password file missing", true, uri, "missing", false, "", "", "does not exist");
    }
    void addressComesFromTheSettings() {
        QFETCH(bool, withKey);
        QFETCH(QString, uri);
        QFETCH(QString, passwordFileMode);
        QFETCH(bool, fileOfTestAccount);
        QFETCH(QString, expectedPath);
        QFETCH(QString, expectedPassword);
        QFETCH(QString, expectedError);
        if (!RunningAsRoot())
            QFAIL("Needs root to make files of root and of another account; run scripts/test.");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString sqlite = dir.filePath(u"Orvane.mdb"_s);
        const QString passwordFile = dir.filePath(u"catalogue.pass"_s);
        RegistryStore settings(dir.filePath(u"settings.ini"_s));
        const int root = RegistryStore::HKEY_LOCAL_MACHINE_;
        if (withKey) {
            QVERIFY(settings.CreateKey(root, RegistryStore::kSettingsKey));
            QVERIFY(settings.SetValue(root, RegistryStore::kSettingsKey,
                                      QString::fromLatin1(kCatalogUriValue), uri));
        }
        if (!passwordFileMode.isEmpty()) {
            QVERIFY(settings.SetValue(root, RegistryStore::kSettingsKey,
                                      QString::fromLatin1(kCatalogPasswordFileValue),
                                      passwordFile));
            if (passwordFileMode != QLatin1String("missing")) {
                QVERIFY(WriteFile(passwordFile, "s3cret pass\nsecond line\n"));
                QVERIFY(chmod(QFile::encodeName(passwordFile).constData(),
                              passwordFileMode.toUInt(nullptr, 8)) == 0);
                if (fileOfTestAccount) {
                    const passwd* account = getpwnam(kTestAccount);
                    QVERIFY2(account, "scripts/test creates the test account");
                    QVERIFY(chown(QFile::encodeName(passwordFile).constData(), account->pw_uid,
                                  account->pw_gid) == 0);
                }
            }
        }

        try {
            const CatalogAddress address = ResolveCatalogAddress(settings, sqlite);
            QVERIFY2(expectedError.isEmpty(), qPrintable(expectedError));
            QCOMPARE(address.path, expectedPath == QLatin1String("file") ? sqlite : expectedPath);
            QCOMPARE(address.password, expectedPassword);
        } catch (const OrvError& error) {
            QVERIFY2(!expectedError.isEmpty(), qPrintable(error.Description()));
            QVERIFY2(error.Description().contains(expectedError), qPrintable(error.Description()));
            // The message never repeats a password.
            QVERIFY(!error.Description().contains(u"secret"_s));
        }
    }
};

QTEST_GUILESS_MAIN(tst_catalogaddress)
#include "tst_catalogaddress.moc"
