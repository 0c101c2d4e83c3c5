// tessaro-orvane-copy: SQLite -> PostgreSQL -> SQLite gives the same catalogue, pictures byte
// for byte; a target that is not empty is refused and left as it was. On an SQLite run the
// middle catalogue is a second SQLite file.
#include "catalogue/CatalogStore.h"
#include "support/DataRow.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString WritePng(const QString& file, QColor colour) {
    QImage image(12, 9, QImage::Format_ARGB32);
    image.fill(colour);
    image.setPixelColor(3, 4, Qt::transparent);
    image.save(file, "PNG");
    return file;
}

// Everything a catalogue holds, in listing order, pictures as bytes.
QStringList Dump(CatalogStore& store) {
    QStringList lines;
    const auto all = [&lines](Recordset rs, const QString& kind) {
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList values;
            for (const QString& field : rs.FieldNames()) {
                const QVariant value = rs.Fields(field);
                values.append(value.typeId() == QMetaType::QByteArray
                                  ? QString::fromLatin1(value.toByteArray().toHex())
                                  : value.toString());
            }
            lines.append(kind + u' ' + values.join(u'|'));
        }
    };
    all(store.GetPrograms(), u"program"_s);
    const QHash<QString, QByteArray> icons = store.GetProgramIcons({u"Editor"_s, u"Äpfel"_s});
    for (const QString& name : {u"Editor"_s, u"Äpfel"_s})
        lines.append(u"icon of "_s + name + u' ' + QString::fromLatin1(icons.value(name).toHex()));
    all(store.GetPermissionsByGroup(), u"group rule"_s);
    all(store.GetPermissionsByUser(), u"user rule"_s);
    all(store.GetUserPermissions(u"ann"_s, u"S-1-5-21-1"_s), u"rules of ann"_s);
    all(store.GetGroupPermissions(u"Staff"_s), u"rules of Staff"_s);
    all(store.GetFolders(), u"folder"_s);
    all(store.GetThemes(), u"theme"_s);
    lines.append(u"default "_s + store.GetDefaultTheme());
    return lines;
}

} // namespace

class tst_catalogcopy : public QObject {
    Q_OBJECT

private:
    QString Copy(const QString& from, const QString& to, int* exitCode) {
        QProcess copy;
        copy.setProcessChannelMode(QProcess::MergedChannels);
        copy.start(QStringLiteral(ORV_COPY_TOOL), {from, to});
        if (!copy.waitForFinished(120000))
            return u"no answer"_s;
        *exitCode = copy.exitCode();
        return QString::fromLocal8Bit(copy.readAll());
    }

private slots:
    void roundTripKeepsEverything() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString first = dir.filePath(u"first.mdb"_s);
        const QString last = dir.filePath(u"last.mdb"_s);
        TestCatalogue shared;
        QString error;
        QVERIFY2(shared.Prepare(u"orv_catalogcopy"_s, dir.filePath(u"middle.mdb"_s), error),
                 qPrintable(error));
        const QString middle = shared.Address();

        QStringList original;
        {
            CatalogStore store;
            store.OpenDatabase(first);
            const QString icon = WritePng(dir.filePath(u"i.png"_s), Qt::red);
            QVERIFY(store.AddProgram(u"Editor"_s, u"Writes \"text\""_s, u"/bin/ed"_s, icon,
                                     u"/tmp"_s, u"-p ' x'"_s));
            QVERIFY(store.AddProgram(u"Äpfel"_s, {}, u"/bin/true"_s, {}, {}, {}));
            QVERIFY(store.AddProgram(u"Gone"_s, {}, {}, {}, {}, {}));
            QVERIFY(store.DeleteProgram(u"Gone"_s));
            QVERIFY(store.AddUser(u"ann"_s, u"S-1-5-21-1"_s));
            QVERIFY(store.AddGroup(u"Staff"_s));
            QVERIFY(store.AddPermission(u"Staff"_s, 1, u"Äpfel"_s, 2));
            QVERIFY(store.AddPermission(u"ann"_s, 0, u"Editor"_s, 1));
            QVERIFY(store.AddPermission(u"Staff"_s, 0, u"Editor"_s, 2));
            QVERIFY(store.AddFolder(u" Docs "_s, u"/srv/docs"_s));
            QVERIFY(store.AddFolder(u"Docs"_s, {}));
            QVERIFY(store.CreateTheme(u"Blue"_s, WritePng(dir.filePath(u"s.png"_s), Qt::blue), {},
                                      WritePng(dir.filePath(u"u.png"_s), Qt::green)));
            QVERIFY(store.SetDefaultTheme(u"Blue"_s));
            QVERIFY(!store.GetProgramIcons({u"Editor"_s}).value(u"Editor"_s).isEmpty());
            original = Dump(store);
        }
        QVERIFY(original.size() > 10);
        int exitCode = -1;
        const QByteArray source = ReadAll(first);
        QString output = Copy(first, middle, &exitCode);
        QVERIFY2(exitCode == 0, qPrintable(output));
        QVERIFY(ReadAll(first) == source); // read, never written
        output = Copy(middle, last, &exitCode);
        QVERIFY2(exitCode == 0, qPrintable(output));
        QVERIFY2(output.contains(u"Copied 2 programs, 3 rules, 2 folder entries and "
                                 "2 themes"_s),
                 qPrintable(output));
        CatalogStore copied;
        copied.OpenDatabase(last);
        QCOMPARE(Dump(copied), original);
        // New rows come after the copied ones, as they would have in the original.
        QVERIFY(copied.AddFolder(u"New"_s, {}));
        QCOMPARE(copied.GetFolders().Rows().last().at(0).toString(), u"New"_s);
        QVERIFY(copied.AddProgram(u"Gone"_s, {}, {}, {}, {}, {}));
        QVERIFY(copied.GetProgramId(u"Gone"_s) > copied.GetProgramId(u"Editor"_s));

        // Into a catalogue that holds something: refused, nothing copied.
        const QStringList before = Dump(copied);
        output = Copy(first, last, &exitCode);
        QCOMPARE(exitCode, 1);
        QVERIFY2(output.contains(u"is not empty"_s), qPrintable(output));
        QCOMPARE(Dump(copied), before);
    }

    void badArgumentsAreRefused_data() {
        AddColumns<QString, QString>("from", "expected");
        QTest::newRow("missing source file") << u"missing.mdb"_s << u"does not exist"_s;
        AddRow("source not a catalogue", u"plain.txt"_s, u"is not a Tessaro Orvane catalogue"_s);
        AddRow("password in the address", u"postgresql://orvane:s3cret@127.0.0.1:1/orvane"_s,
               u"holds a password"_s);
    }
    void badArgumentsAreRefused() {
        QFETCH(QString, from);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath(u"plain.txt"_s),
                          "not a database, not at all, just some text that SQLite cannot read\n"));
        const QString target = dir.filePath(u"new.mdb"_s);
        int exitCode = -1;
        const QString output =
            Copy(from.contains(u"://"_s) ? from : dir.filePath(from), target, &exitCode);
        QCOMPARE(exitCode, 1);
        QVERIFY2(output.contains(expected) && !output.contains(u"s3cret"_s), qPrintable(output));
        QVERIFY(!QFile::exists(target));
    }
};

QTEST_GUILESS_MAIN(tst_catalogcopy)
#include "tst_catalogcopy.moc"
