#pragma once
// The stroke engine of a paint context.

class CBrush;
class CPaintContext;

// The context's engine, attached (and owned by the context) on first use.
CBrush& AttachPaintEngine(CPaintContext& context);
