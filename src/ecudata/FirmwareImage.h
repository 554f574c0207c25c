#pragma once

// The firmware identities of the ECU (asked over the link) and of the image. The file side: the
// flash map BIN/Flash.ini (one block a line, "Hxxxxxxxx ... Hxxxxxxxx", first and last address) and
// the firmware image BIN/TarvencoInj468.frh (Motorola S2 records, plain or scrambled, optionally
// ended by
// "[AdrFrmwarEcu]" and the identity block's address). What they give is stored in the
// link object: BFlash, LargFlash, TableFlash, AdrFrmwarEcu and FirmwareFle.

#include "support/Task.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace comm {
class ClsComm;
}

namespace ecudata {

QString FlashIniPath(const QString& appFolder);
QString FirmwareFilePath(const QString& appFolder);

// The blocks of <AppFolder>/BIN/Flash.ini into BFlash, and LargFlash (the last block's
// end minus the first block's start). False for a missing file, a file without a block,
// a token that is not "H" and hex digits, more blocks than BFlash holds, or blocks that
// do not ascend.
bool ReadFlashIni(comm::ClsComm& comm);

// Cuts the lines before the first "[AdrFrmwarEcu]" line; the line after it becomes
// AdrFrmwarEcu (a marker on the last line leaves it as it was).
void ExtractAdrFrmwarEcu(QStringList& lines, comm::ClsComm& comm);

// The data of every S2 record into TableFlash at (address - first block's start). Every
// line before the marker is checked first: it must be blank or an intact S0, S2, S5 or S8
// record (count and checksum), and the records must be in place: S0 only first, S8 at
// most once and last, S5 at most once, after the data records and holding their number.
// False, and nothing stored, for any other line (a cut image, line feeds for line ends,
// a damaged first character, a leading blank, a record of another kind), records out of
// place, or when the file cannot be read; False too when a record lies outside
// TableFlash (the bytes stored before stay).
bool ReadFirmwareFile(const QString& path, comm::ClsComm& comm);

// Every identity byte 0xFF: erased flash (an ECU whose update did not finish).
bool IsErasedIdentity(const QString& identity);
// The version and date bytes 0xFF: an image whose records do not cover the identity
// block names no version, so it can be neither older nor newer than the ECU's.
bool IsBlankImageIdentity(const QString& identity);

// The 6-digit address of every S2 record in file order; one empty text when there is
// none, the file cannot be read or a line is refused as ReadFirmwareFile refuses it.
QStringList ReadFirmwareAddresses(const QString& path, comm::ClsComm& comm);

// The image's identity: reads the flash map, fills TableFlash with the erased value
// 0xFF, lays the image's records into it and sets FirmwareFle from the 38 bytes at
// AdrFrmwarEcu (6 bytes as hex digits, then 32 characters). False, with FirmwareFle as
// it was, when any step fails or the identity block lies outside the flash.
bool LoadFirmwareFileInfo(comm::ClsComm& comm);
// The same, giving the 6-digit address of every S2 record of the very read it laid into
// TableFlash (for the check against the flash map before the flash is programmed).
std::optional<QStringList> LoadFirmwareImage(comm::ClsComm& comm);

// Both identities, with the busy pointer shown while it runs. With the link not
// stopped the ECU is asked for its identity (CMD_READ_FIRMWARE, a second time on
// failure, then the identity block by two memory reads) into FirmwareEcu; with the link
// stopped, or when the ECU gave no whole identity, FirmwareEcu is "" (unknown). Then
// LoadFirmwareFileInfo. True when the image's identity was read and, unless the link is
// stopped, the ECU's too.
bool LoadFirmwareInfo(comm::ClsComm& comm);
support::Task<bool> LoadFirmwareInfoTask(comm::ClsComm& comm);
// The ECU's identity alone into FirmwareEcu, as LoadFirmwareInfo asks for it, waiting for
// it; the image is not read again. False (FirmwareEcu as it was) when no whole identity came.
bool ReadEcuIdentityNow(comm::ClsComm& comm);

// The identity as the record keeps it, from FirmwareEcu or FirmwareFle.
QString ShownIdentity(const QString& version, const QString& date, const QString& project);

} // namespace ecudata
