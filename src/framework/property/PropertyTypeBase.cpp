/*
 * Keeps a field's name, offset and element size as given; everything else starts at the header's
 * defaults.
 */
#include "framework/property/PropertyTypeBase.h"

PropertyTypeBase::PropertyTypeBase(const Util::String& name, unsigned long offset, int size)
    : m_name(name), m_offset(offset), m_size(size)
{
}
