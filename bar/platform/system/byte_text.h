// Text from bytes that should be UTF-8 but need not be, and the same bytes back from it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace qxbar {

// Text from bytes that should be UTF-8 (INI values, file names, the environment). Each
// byte that is not part of valid UTF-8 becomes the unpaired surrogate U+DC00 + byte, which
// no valid text holds: unlike U+FFFD, which a text may well mean, it says where bytes were
// lost, and BytesFromText gives them back.
QString TextFromBytes(QByteArrayView bytes);
// UTF-8 of text, with every unpaired surrogate U+DC80..U+DCFF that TextFromBytes made
// turned back into its byte.
QByteArray BytesFromText(QStringView text);

} // namespace qxbar
