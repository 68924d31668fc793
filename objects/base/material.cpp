#include "objects/base/material.h"

void CMaterial::CopyFrom(const CMaterial& src, CDocument* document)
{
    if (&src == this) {
        m_owner = document;
        return;
    }
    m_params = src.m_params;
    m_owner = document;
}
