#pragma once

#include "catchlog/Catch.h"

#include <QByteArray>

#include <optional>

// One catch as the small XML file the log keeps of it:
//   <catch id=".." lat=".." lon=".." time=".." species=".." count=".." kept="1|0">
//     <note>..</note>
//     <condition key="sst" value="71.3" source="SST 20261230"/> ...
//   </catch>
// A condition not written reads as unknown.
namespace catchfile {

constexpr qint64 MAX_FILE_BYTES = 64 * 1024;

QByteArray encode(const catchlog::Catch &c);
// None, with the reason, for a file that is damaged, cut short or holds
// what no catch may hold (see catchlog::validate).
std::optional<catchlog::Catch> decode(const QByteArray &bytes, QString *reason = nullptr);

} // namespace catchfile
