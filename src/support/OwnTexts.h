#pragma once

// The sections of the program's own messages in the dictionary. Each section's English
// has its one copy in C++, an OwnSection; the dictionary's generator writes the same
// English under the section's marker, and a test ties every OwnSection of the program to
// the shipped dictionary, so that neither copy changes alone.

#include <QList>
#include <QString>
#include <QStringList>

namespace support {

class ClsLingue;

class OwnSection {
public:
    // A constant at file scope: it lives for the whole run and is listed in All().
    OwnSection(QString marker, QStringList english);
    OwnSection(const OwnSection&) = delete;
    OwnSection& operator=(const OwnSection&) = delete;

    const QString& Marker() const { return marker_; }
    const QStringList& English() const { return english_; }

    // The texts in the dictionary's current language; English for an entry it lacks.
    QStringList Texts(const ClsLingue& lingue) const;
    QString Text(const ClsLingue& lingue, int entry) const { return Texts(lingue).value(entry); }

    // Every section of the program that is linked in.
    static const QList<const OwnSection*>& All();

private:
    QString marker_;
    QStringList english_;
};

} // namespace support
