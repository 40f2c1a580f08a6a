// What an element loaded into a control array takes over from element 0.
#include "platform/forms/control_array.h"

#include <QByteArray>
#include <QVariant>

namespace qxbar {

void CopyControlProperties(const QObject* from, QObject* to) {
    const QMetaObject* meta = from->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QByteArray name = property.name();
        // A new element starts hidden and unselected, and keeps its own name.
        if (!property.isWritable() || !property.isStored() || !property.isDesignable() ||
            name == "visible" || name == "checked" || name == "objectName")
            continue;
        if (to->metaObject()->indexOfProperty(name.constData()) < 0)
            continue;
        to->setProperty(name.constData(), property.read(from));
    }
    for (const QByteArray& name : from->dynamicPropertyNames())
        to->setProperty(name.constData(), from->property(name.constData()));
}

} // namespace qxbar
