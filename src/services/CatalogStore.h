#pragma once

#include "services/Recordset.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The catalogue: programs, folder entries, Allow/Deny rules of users and groups, and logo
// themes. SQLite in the file given to OpenDatabase is the embedded default; a path of the
// form "postgresql://user:password@host:port/database" opens a shared PostgreSQL catalogue.
//
// Every statement is prepared with bound values. Operations that refuse (a duplicate name, a
// missing row) return false and change nothing; an operation that writes more than one row
// runs in one transaction. A failing database (gone, corrupt, read-only) throws OrvError
// with a text that says what failed and where.
//
// Program names are trimmed of spaces when stored and compare in upper case (one program
// per name, whatever its letter case); principal, folder and theme names compare exactly.
//
// Listing orders (they fix the order of every list built from them):
//   GetPrograms, GetPermissionsBy*: program name in upper case, then insertion order;
//   rule listings (GetGroupPermissions, GetUserPermissions, GetProgram*Permissions):
//     the order in which the rules were added;
//   GetFolders, GetThemes: the order in which they were added.
//
// Picture files are written as BMP into the user's picture directory (AppPaths): a program's
// icon as PictureFile(name), a theme logo as PictureFile(field).
class CatalogStore {
public:
    enum PrincipalKind { KindUser = 1, KindGroup = 2 };
    enum RuleStatus { StatusDeny = 0, StatusAllow = 1 };

    CatalogStore();
    ~CatalogStore();
    CatalogStore(const CatalogStore&) = delete;
    CatalogStore& operator=(const CatalogStore&) = delete;

    // Opens (and on first use creates, with its schema and the default theme "Default") the
    // catalogue. Throws OrvError when the file is not a catalogue, cannot be created or
    // written, or the server cannot be reached.
    QVariant OpenDatabase(const QString& path);
    // The directory that receives exported pictures.
    void SetAppPath(const QString& pictureDir);
    // The picture exported for a program that has no icon of its own.
    void SetDefaultIcon(const QString& iconFile);

    // Programs. Fields: Program_Name, Program_Desc, Program_Path, Program_StartInDir,
    // Program_StartUpParms, Program_Added_Date (a QDateTime).
    Recordset GetPrograms();
    Recordset GetProgram(const QString& name);
    // Fields: ProgramName, AddedDate, ProgramPath.
    Recordset GetProgramProperties(const QString& name);
    // The stored value, or an empty string when the program does not exist.
    QString GetProgramPath(const QString& name);
    QString GetProgramStartInDir(const QString& name);
    QString GetProgramStartUpParms(const QString& name);
    // `iconFile`, when not empty, is a picture file whose bytes become the program's icon.
    bool AddProgram(const QString& name, const QString& description, const QString& path,
                    const QString& iconFile, const QString& startInDir,
                    const QString& startUpParms);
    // Changes a program; a new name keeps its rules and icon. False when the old name is
    // unknown or the new name belongs to another program.
    bool ModifyProgram(const QString& oldName, const QString& newName,
                       const QString& description, const QString& path,
                       const QString& startInDir, const QString& startUpParms);
    // Replaces a program's icon with the bytes of a picture file.
    bool SetProgramIcon(const QString& name, const QString& pictureFile);
    // Removes the program with its rules and its exported picture.
    bool DeleteProgram(const QString& name);
    // Writes the program's icon (or the default icon) as a BMP to PictureFile(name).
    bool ExportProgramIcon(const QString& name);

    // Rules. Group rules: Program_Name, Status. User rules: Username, PrgName, Status.
    Recordset GetGroupPermissions(const QString& group);
    Recordset GetUserPermissions(const QString& user, const QString& userSid);
    // Fields GroupName, Status / Username, Status.
    Recordset GetProgramGroupPermissions(const QString& program);
    Recordset GetProgramUserPermissions(const QString& program);
    // The integer keys; 0 when there is no such row.
    long GetProgramId(const QString& program);
    long GetObjectId(const QString& principal, int kind);
    // Stores a rule of an existing principal for an existing program; a rule of the same
    // principal for the same program is replaced.
    bool AddPermission(const QString& principal, int status, const QString& program, int kind);
    bool DeletePermission(long principalId, long programId);

    bool UserExists(const QString& name);
    bool GroupExists(const QString& name);
    bool AddUser(const QString& name, const QString& sid);
    bool AddGroup(const QString& name);

    // Reports. Fields: PrgName, ObjectName, Status.
    Recordset GetPermissionsByGroup();
    Recordset GetPermissionsByUser();

    // Folder entries. Fields: Folder_Name, Folder_Path.
    Recordset GetFolders();
    bool AddFolder(const QString& name, const QString& path);
    // Removes every entry of that name.
    bool DeleteFolder(const QString& name);

    // Themes. Fields: Theme_Name, Theme_LogoSplash, Theme_LogoSetup, Theme_LogoAddRemove
    // (the pictures' bytes; empty when the theme has none).
    Recordset GetThemes();
    Recordset GetTheme(const QString& name);
    // Writes one logo of a theme as a BMP to PictureFile(field).
    bool ExportThemeLogo(const QString& theme, const QString& field);
    // Each logo argument is a picture file or an empty string.
    bool CreateTheme(const QString& name, const QString& splashFile,
                     const QString& addRemoveFile, const QString& setupFile);
    // The default theme cannot be deleted.
    bool DeleteTheme(const QString& name);
    bool SetDefaultTheme(const QString& name);
    QString GetDefaultTheme();

private:
    QSqlDatabase Db() const;

    QString mConnectionName;
    QString mPictureDir;
    QString mDefaultIcon;
};
