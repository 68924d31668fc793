#include "document/animation.h"

CAnimation::CAnimation(CDocument* document) : m_document(document)
{
    m_prevOnionPyramid.SetSource(&m_prevOnion);
    m_nextOnionPyramid.SetSource(&m_nextOnion);
}
